#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <set>

#include <sys/stat.h>

#include "FolderContents.h"
#include "SmallDisk.h"
#include "TempFolder.h"
#include "ZipWriter.h"
#include "client/core/CZipFile.h"
#include "client/core/StagingFolder.h"
#include "platform/TextCodec.h"

namespace {

using namespace std::string_literals;

std::wstring Wide(const std::filesystem::path& path) {
    return TextCodec::Utf8ToWide(path.string());
}

// Everything below a folder, as sorted relative paths ("name/" for folders).
std::vector<std::string> Tree(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string name = std::filesystem::relative(entry.path(), folder).string();
        names.push_back(entry.is_directory() ? name + "/" : name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ZipFileTest : public ::testing::Test {
  protected:
    std::filesystem::path Archive(const ZipWriter& writer) {
        std::filesystem::path path = m_temp.Path() / "download" / "7.zip";
        std::filesystem::create_directories(path.parent_path());
        writer.Write(path);
        return path;
    }
    std::filesystem::path Game() const { return m_temp.Path() / "game" / "7"; }
    bool Extract(const std::filesystem::path& archive) {
        CZipFile zip;
        return zip.Open(Wide(archive)) && zip.ExtractTo(Wide(Game()));
    }

    TempFolder m_temp;
};

TEST_F(ZipFileTest, ListsAndExtractsEntriesWithTheirFolders) {
    auto archive = Archive(
        ZipWriter().Add("a/", "").Add("a/b/c.txt", "deep").Add("index.dat", "[config]\nfile=run.sh\n"));
    CZipFile zip;
    ASSERT_TRUE(zip.Open(Wide(archive)));
    std::vector<CExpressedFile::Entry> list = zip.GetFileList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, L"a\\");
    EXPECT_EQ(list[1].name, L"a\\b\\c.txt");
    EXPECT_EQ(list[1].dosDateTime, 0x5C8F6000u);
    ASSERT_TRUE(zip.ExtractTo(Wide(Game())));
    EXPECT_EQ(Tree(Game()), (std::vector<std::string>{"a/", "a/b/", "a/b/c.txt", "index.dat"}));
    EXPECT_EQ(m_temp.Read("game/7/a/b/c.txt"), "deep");
}

TEST_F(ZipFileTest, EntriesWithSixtyFourBitRecordsAreRead) {
    ZipWriter::Entry big;
    big.name = "data/level.bin";
    big.data = std::string(100000, 'z');
    big.zip64 = true;
    ASSERT_TRUE(Extract(Archive(ZipWriter().Add(big))));
    EXPECT_EQ(m_temp.Read("game/7/data/level.bin"), big.data);
}

TEST_F(ZipFileTest, FolderEntryAloneCreatesNothing) {
    ASSERT_TRUE(Extract(Archive(ZipWriter().Add("empty/", ""))));
    EXPECT_TRUE(Tree(Game()).empty());
}

TEST_F(ZipFileTest, ExistingFileIsReplaced) {
    m_temp.Write("game/7/readme.txt", "an old and longer text");
    ASSERT_TRUE(Extract(Archive(ZipWriter().Add("readme.txt", "new"))));
    EXPECT_EQ(m_temp.Read("game/7/readme.txt"), "new");
}

TEST_F(ZipFileTest, ExistingLinksAreReplacedNotWrittenThrough) {
    m_temp.Write("outside.txt", "keep");
    std::filesystem::create_directories(Game());
    std::filesystem::create_symlink(m_temp.Path() / "outside.txt", Game() / "readme.txt");
    std::filesystem::create_hard_link(m_temp.Path() / "outside.txt", Game() / "notes.txt");
    ASSERT_TRUE(Extract(Archive(ZipWriter().Add("readme.txt", "new").Add("notes.txt", "new notes"))));
    EXPECT_EQ(m_temp.Read("outside.txt"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(Game() / "readme.txt"));
    EXPECT_EQ(m_temp.Read("game/7/readme.txt"), "new");
    EXPECT_EQ(m_temp.Read("game/7/notes.txt"), "new notes");
}

TEST_F(ZipFileTest, AnEntryThatCannotBeWrittenStopsAndTakesBackTheOthers) {
    std::filesystem::create_directories(Game() / "3.txt");  // a folder where the third file goes
    m_temp.Write("game/7/saved.dat", "the player's");
    ZipWriter writer;
    for (int i = 1; i <= 5; ++i) writer.Add("sub/../" + std::to_string(i) + ".txt", "data");
    writer.Add("sub/deeper/6.txt", "data");
    EXPECT_FALSE(Extract(Archive(writer)));
    EXPECT_EQ(Tree(Game()), (std::vector<std::string>{"3.txt/", "saved.dat"}));
}

TEST_F(ZipFileTest, FileTimeIsTheStoredDateAsLocalTime) {
    ASSERT_TRUE(Extract(Archive(ZipWriter().Add("a.txt", "x"))));
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 3;
    local.tm_mday = 15;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    struct stat info {};
    ASSERT_EQ(stat((Game() / "a.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, std::mktime(&local));
    EXPECT_GT(info.st_atime, info.st_mtime);
}

TEST_F(ZipFileTest, NamesAreUtf8WhenFlaggedAndGbkOtherwise) {
    ZipWriter::Entry utf8;
    utf8.name = "\xE6\xB8\xB8\xE6\x88\x8F/utf8.txt";  // 游戏/ in UTF-8
    utf8.flags = 1 << 11;
    ZipWriter::Entry gbk;
    gbk.name = "\xD3\xCE\xCF\xB7/gbk.txt";  // 游戏/ in GBK
    CZipFile zip;
    ASSERT_TRUE(zip.Open(Wide(Archive(ZipWriter().Add(utf8).Add(gbk)))));
    EXPECT_EQ(zip.GetFileList()[0].name, L"游戏\\utf8.txt");
    EXPECT_EQ(zip.GetFileList()[1].name, L"游戏\\gbk.txt");
    ASSERT_TRUE(zip.ExtractTo(Wide(Game())));
    EXPECT_EQ(Tree(Game()), (std::vector<std::string>{"游戏/", "游戏/gbk.txt", "游戏/utf8.txt"}));
}

TEST_F(ZipFileTest, OwnersExecuteBitOfUnixEntriesIsKept) {
    ASSERT_TRUE(Extract(Archive(ZipWriter()
                                    .Add(UnixEntry("run.sh", "#!/bin/sh\n", 0100755))
                                    .Add(UnixEntry("data.txt", "x", 0100644))
                                    .Add("plain.txt", "x"))));
    auto mode = [&](const char* name) {
        struct stat info {};
        stat((Game() / name).c_str(), &info);
        return info.st_mode;
    };
    EXPECT_TRUE(mode("run.sh") & S_IXUSR);
    EXPECT_FALSE(mode("data.txt") & S_IXUSR);
    EXPECT_FALSE(mode("plain.txt") & S_IXUSR);
}

TEST_F(ZipFileTest, DotDotInsideTheFolderStaysInside) {
    ASSERT_TRUE(Extract(Archive(ZipWriter().Add("a/../b.txt", "b").Add("./c\\d.txt", "d"))));
    EXPECT_EQ(Tree(Game()), (std::vector<std::string>{"b.txt", "c/", "c/d.txt"}));
}

struct HostileCase {
    const char* label;
    ZipWriter::Entry entry;
};

ZipWriter::Entry Named(std::string name) {
    ZipWriter::Entry entry;
    entry.name = std::move(name);
    entry.data = "escaped";
    return entry;
}

TEST_F(ZipFileTest, HostileEntriesAreRefusedAndLeaveNothingInsideOrOutside) {
    const HostileCase cases[] = {
        {"parent", Named("../x.txt")},
        {"NUL after ..", Named("..\0/x.txt"s)},
        {"NUL after .. twice", Named("..\0/..\0/x.txt"s)},
        {"NULs after ..", Named("..\0\0/x.txt"s)},
        {"NUL after .. with backslashes", Named("..\0\\x.txt"s)},
        {"NUL after .. in a UTF-8 name",
         [] {
             ZipWriter::Entry entry = Named("..\0/x.txt"s);
             entry.flags = 1 << 11;
             return entry;
         }()},
        {"NUL after a GBK lead byte", Named("\xD3\0/../x.txt"s)},
        {"NUL inside a part", Named("a\0b/x.txt"s)},
        {"NUL at the end", Named("x.txt\0"s)},
        {"control byte", Named("a\x01.txt")},
        {"escape byte in a folder", Named("a\x1b[0m/x.txt")},
        {"delete byte", Named("a\x7f.txt")},
        {"climbs later", Named("a/../../x.txt")},
        {"climbs with backslashes", Named("a\\..\\..\\x.txt")},
        {"absolute", Named("/tmp/x.txt")},
        {"absolute with backslash", Named("\\x.txt")},
        {"drive", Named("D:x.txt")},
        {"drive and root", Named("C:\\x.txt")},
        {"name past the buffer", Named(std::string(300, 'n'))},
        {"name exactly filling the buffer", Named(std::string(260, 'n'))},
        {"symbolic link", UnixEntry("link", "/etc/passwd", 0120777)},
        {"the folder itself", Named("a/..")},
        {"a part longer than a file system takes", Named(std::string(256, 'n'))},
        // 100 GBK characters fit the name buffer in 200 bytes and take 300 in UTF-8.
        {"a GBK part that grows past it", Named([] {
             std::string name;
             for (int i = 0; i < 100; ++i) name += "\xD6\xD0";
             return name;
         }())},
        {"a file below a file", Named("first.txt/x.txt")},
        {"a file where a folder is", Named("sub")},
        {"a folder where a file is", Named("first.txt/")},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(m_temp.Path() / "game");
        ZipWriter writer;
        writer.Add("first.txt", "ok").Add("sub/second.txt", "ok").Add(c.entry).Add("last.txt", "never");
        const std::filesystem::path archive = Archive(writer);
        EXPECT_FALSE(Extract(archive));
        EXPECT_EQ(Tree(m_temp.Path()), (std::vector<std::string>{"download/", "download/7.zip", "game/"}));
        CZipFile zip;
        ASSERT_TRUE(zip.Open(Wide(archive)));
        EXPECT_FALSE(zip.TestArchive());
    }
}

// A link of the game where the archive has a folder gives way to the archive's folder like any
// file of the game; the game folder itself is never reached through one.
TEST_F(ZipFileTest, NoFolderInsideIsFollowedThroughASymbolicLink) {
    const std::filesystem::path elsewhere = m_temp.Path() / "elsewhere";
    struct LinkCase {
        const char* label;
        const char* link;  // below the game folder, pointing elsewhere
        const char* entry;
        bool replaced;  // by the archive's folder; else the extraction fails
    };
    const LinkCase cases[] = {
        {"the entry's folder", "d", "d/evil.txt", true},
        {"a folder above it", "d", "d/deeper/evil.txt", true},
        {"a folder further in", "a/d", "a/d/evil.txt", true},
        {"a link to a file", "f", "f/evil.txt", true},
        {"the game folder itself", "", "evil.txt", false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(Game());
        std::filesystem::remove_all(elsewhere);
        std::filesystem::create_directories(elsewhere);
        m_temp.Write("elsewhere/file", "keep");
        const std::filesystem::path link = *c.link ? Game() / c.link : Game();
        std::filesystem::create_directories(link.parent_path());
        if (std::string(c.link) == "f")
            std::filesystem::create_symlink(elsewhere / "file", link);
        else
            std::filesystem::create_directory_symlink(elsewhere, link);
        EXPECT_EQ(Extract(Archive(ZipWriter().Add("first.txt", "ok").Add(c.entry, "escaped"))), c.replaced);
        EXPECT_EQ(Tree(elsewhere), (std::vector<std::string>{"file"}));
        EXPECT_EQ(m_temp.Read("elsewhere/file"), "keep");
        EXPECT_EQ(std::filesystem::is_symlink(link), !c.replaced);
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(Game() / "first.txt")), c.replaced);
        if (c.replaced) {
            EXPECT_EQ(m_temp.Read("game/7/" + std::string(c.entry)), "escaped");
        }
    }
}

TEST_F(ZipFileTest, EntriesThatShareTheirBytesAreRefusedAndLeaveNothing) {
    // One entry of 300,000 zero bytes stored in a few hundred, listed three times: the way a zip
    // bomb multiplies what it inflates.
    ZipWriter::Entry zeros = Named("level.bin");
    zeros.data = std::string(300000, '\0');
    const std::filesystem::path archive = Archive(ZipWriter().Add(zeros));
    RepeatDirectory(archive, 3);
    CZipFile zip;
    ASSERT_TRUE(zip.Open(Wide(archive)));
    EXPECT_EQ(zip.GetFileList().size(), 3u);
    EXPECT_FALSE(zip.ExtractTo(Wide(Game())));
    EXPECT_FALSE(std::filesystem::exists(Game()));
    EXPECT_FALSE(zip.TestArchive());
}

TEST_F(ZipFileTest, ExtractionStaysWithinTheFreeSpace) {
    struct SpaceCase {
        const char* label;
        std::vector<size_t> entryBytes;          // of zero bytes, which pack into almost nothing
        std::optional<std::uint64_t> freeSpace;  // given to the reader; else the disk's own
        bool extracted;
    };
    const SpaceCase cases[] = {
        {"a large entry on a roomy disk", {300000}, std::nullopt, true},
        {"entries that just fit", {100000, 200000}, 300000, true},
        {"entries that together exceed it", {200000, 200000}, 300000, false},
        {"one entry beyond it", {300000}, 299999, false},
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(Game());
        ZipWriter writer;
        for (size_t i = 0; i < c.entryBytes.size(); ++i) {
            ZipWriter::Entry entry = Named("part" + std::to_string(i) + ".bin");
            entry.data = std::string(c.entryBytes[i], '\0');
            writer.Add(entry);
        }
        const std::filesystem::path archive = Archive(writer);
        ASSERT_LT(std::filesystem::file_size(archive), 10000u);
        CZipFile zip;
        if (c.freeSpace) zip.SetFreeSpace(*c.freeSpace);
        ASSERT_TRUE(zip.Open(Wide(archive)));
        EXPECT_EQ(zip.ExtractTo(Wide(Game())), c.extracted);
        if (c.extracted) {
            for (size_t i = 0; i < c.entryBytes.size(); ++i)
                EXPECT_EQ(std::filesystem::file_size(Game() / ("part" + std::to_string(i) + ".bin")),
                          c.entryBytes[i]);
        } else {
            EXPECT_FALSE(std::filesystem::exists(Game()));
        }
    }
}

// A disk that really runs full: whether the data or the new names fill it, the extraction says
// there was no room (past a free-space bound set too high to see it coming), and the game stays
// as it was.
TEST_F(ZipFileTest, ADiskThatRunsFullIsToldAsNoRoom) {
    enum Outcome { kNoRoomAndKept, kExtracted, kOtherFailure, kGameChanged };
    struct FullCase {
        const char* label;
        const char* options;  // of the small disk
        ZipWriter archive;
    };
    ZipWriter::Entry large = Named("data/large.bin");
    large.data = std::string(2 << 20, '\0');
    ZipWriter many;
    for (int i = 0; i < 40; ++i) many.Add("data/" + std::to_string(i) + ".txt", "x");
    const FullCase cases[] = {
        {"the data", "size=512k", ZipWriter().Add("index.dat", "new").Add(large)},
        {"the names", "nr_inodes=16", many},
    };
    const std::filesystem::path disk = m_temp.Path() / "disk";
    for (const FullCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::filesystem::path archive = Archive(c.archive);
        const std::optional<int> outcome = RunOnSmallDisk(disk, c.options, [&] {
            const std::filesystem::path game = disk / "game" / "7";
            std::filesystem::create_directories(game);
            std::ofstream(game / "index.dat") << "old";
            const std::map<std::string, std::string> before = FolderContents(game);
            CZipFile zip;
            zip.SetFreeSpace(1ULL << 40);
            if (!zip.Open(Wide(archive))) return kOtherFailure;
            if (zip.ExtractTo(Wide(game))) return kExtracted;
            if (zip.LastFailure() != UnpackFailure::NoRoom) return kOtherFailure;
            return FolderContents(game) == before ? kNoRoomAndKept : kGameChanged;
        });
        if (!outcome) GTEST_SKIP() << "no mount namespace of the test's own here";
        EXPECT_EQ(*outcome, kNoRoomAndKept);
    }
}

// A game already on disk, downloaded again: an archive that fails leaves every file it had with
// its bytes and adds nothing, and says why; one that succeeds replaces the files it holds (a file
// or a link of the game where the archive has a folder too) and keeps the rest, and what it
// replaced waits among the leftovers until they are removed.
TEST_F(ZipFileTest, AGameAlreadyThereIsReplacedWholeOrNotAtAll) {
    auto writeGame = [&] {
        std::filesystem::remove_all(m_temp.Path() / "game");
        m_temp.Write("game/7/index.dat", "[config]\nfile=bin/run.sh\n");
        chmod(m_temp.Write("game/7/bin/run.sh", "#!/bin/sh\necho old\n").c_str(), 0755);
        m_temp.Write("game/7/save.dat", "the player's save");
        m_temp.Write("game/7/saves/slot1.dat", "slot 1");
        m_temp.Write("game/7/saves/2025/slot.dat", "a slot of last year");
        m_temp.Write("game/7/video.ini", "the player's settings");
        m_temp.Write("game/7/screenshots/1.png", "a picture");
        m_temp.Write("game/7/worlds/1.dat", "the player's world");
        std::filesystem::create_symlink("saves/slot1.dat", Game() / "latest");
        // What an extraction that was killed leaves beside the game.
        m_temp.Write("game/.7.unpacking/new/index.dat", "[config]\nfile=half.sh\n");
        m_temp.Write("game/.7.unpacking/kept/0", "half");
    };
    ZipWriter::Entry late = Named("data/late.dat");
    late.data = "LATE DATA";
    late.stored = true;
    using Contents = std::map<std::string, std::string>;
    struct ReplaceCase {
        const char* label;
        std::vector<ZipWriter::Entry> more;        // after the entries every case replaces
        Contents changed;                          // in the game, beyond theirs; "" for a path gone
        UnpackFailure failure;                     // None: the archive goes in
        std::string inTheWay;                      // the folder named with FolderInTheWay
        std::function<void(std::string&)> damage;  // of the archive's bytes
        std::optional<std::uint64_t> freeSpace;
        bool stop;
    };
    const ReplaceCase cases[] = {
        {"whole", {}, {}, UnpackFailure::None, "", {}, std::nullopt, false},
        {"a file of the game where the archive has a folder",
         {Named("video.ini/high.ini")},
         {{"video.ini", "(folder)"}, {"video.ini/high.ini", "escaped"}},
         UnpackFailure::None, "", {}, std::nullopt, false},
        {"a link of the game where the archive has a folder",
         {Named("latest/x")},
         {{"latest", "(folder)"}, {"latest/x", "escaped"}},
         UnpackFailure::None, "", {}, std::nullopt, false},
        {"a name that leaves the folder", {Named("../escaped.txt")}, {}, UnpackFailure::Failed, "", {},
         std::nullopt, false},
        {"a name with a NUL", {Named("..\0/escaped.txt"s)}, {}, UnpackFailure::Failed, "", {}, std::nullopt,
         false},
        {"a file where the archive then wants a folder", {Named("data/level.dat/x")}, {}, UnpackFailure::Failed,
         "", {}, std::nullopt, false},
        {"a folder of the game where the archive has a file", {Named("screenshots")}, {},
         UnpackFailure::FolderInTheWay, "screenshots", {}, std::nullopt, false},
        {"a folder deeper in the game where the archive has a file", {Named("saves/2025")}, {},
         UnpackFailure::FolderInTheWay, "saves/2025", {}, std::nullopt, false},
        {"a file and a link given way to folders, then a folder in the way",
         {Named("latest/x"), Named("video.ini/high.ini"), Named("worlds")}, {}, UnpackFailure::FolderInTheWay,
         "worlds", {}, std::nullopt, false},
        {"a wrong CRC in the last entry", {late}, {}, UnpackFailure::Failed, "",
         [](std::string& bytes) { bytes[bytes.find("LATE DATA")] = 'X'; }, std::nullopt, false},
        {"no room for the last entry", {Named("data/last.dat")}, {}, UnpackFailure::NoRoom, "", {}, 88, false},
        {"the stop flag", {}, {}, UnpackFailure::Stopped, "", {}, std::nullopt, true},
    };
    const std::filesystem::path games = m_temp.Path() / "game";
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.label);
        writeGame();
        const Contents before = FolderContents(Game());
        ZipWriter writer;
        writer.Add("index.dat", "[config]\r\nfile=bin/run.sh\r\n")
            .Add(UnixEntry("bin/run.sh", "#!/bin/sh\necho new\n", 0100755))
            .Add("save.dat", "a fresh save")
            .Add("saves/slot2.dat", "slot 2 from the archive")
            .Add("data/level.dat", "level");
        for (const ZipWriter::Entry& entry : c.more) writer.Add(entry);
        const std::filesystem::path archive = Archive(writer);
        std::string bytes = m_temp.Read("download/7.zip");
        if (c.damage) c.damage(bytes);
        m_temp.Write("download/7.zip", bytes);

        std::atomic<bool> stop{c.stop};
        CZipFile zip;
        zip.SetStopFlag(&stop);
        if (c.freeSpace) zip.SetFreeSpace(*c.freeSpace);
        ASSERT_TRUE(zip.Open(Wide(archive)));
        const bool whole = c.failure == UnpackFailure::None;
        EXPECT_EQ(zip.ExtractTo(Wide(Game())), whole);
        EXPECT_EQ(zip.LastFailure(), c.failure);
        EXPECT_EQ(zip.FolderInTheWay(), c.inTheWay);
        Contents expected = before;
        if (whole) {
            Contents changed = {{"index.dat", "[config]\r\nfile=bin/run.sh\r\n"},
                                {"bin/run.sh", "#!/bin/sh\necho new\n"},
                                {"save.dat", "a fresh save"},
                                {"saves/slot2.dat", "slot 2 from the archive"},
                                {"data", "(folder)"},
                                {"data/level.dat", "level"}};
            changed.insert(c.changed.begin(), c.changed.end());
            for (const auto& [path, now] : changed) expected[path] = now;
        }
        EXPECT_EQ(FolderContents(Game()), expected);
        // Nothing beside the game either, but what the new files replaced among the leftovers, and
        // the mark of the killed unpacking until one finishes: the game may be part old and part
        // new. A stopped one leaves what it wrote for later.
        std::vector<std::string> outside;
        for (const std::string& name : Tree(m_temp.Path()))
            if (name.rfind("game/7/", 0) != 0 && (name == "game/.leftovers/" || name.rfind("game/.leftovers/", 0) != 0) &&
                (!c.stop || name == "game/.7.unpacking/" || name.rfind("game/.7.unpacking/", 0) != 0))
                outside.push_back(name);
        std::vector<std::string> left = {"download/", "download/7.zip", "game/"};
        left.push_back(whole ? "game/.leftovers/" : "game/.7.unpacking/");
        EXPECT_EQ(outside, left);
        if (whole) {
            std::set<std::string> setAside;
            for (const auto& [path, held] : FolderContents(games / ".leftovers")) setAside.insert(held);
            for (const auto& [path, held] : before)
                if (expected[path] != held && held != "(folder)") {
                    EXPECT_TRUE(setAside.count(held)) << path;
                }
        }
        if (whole) {
            EXPECT_EQ(StagingFolder::RemoveLeftovers(games, nullptr), StagingFolder::Removal::Done);
            EXPECT_FALSE(std::filesystem::exists(games / ".leftovers"));
        }
    }
}

// What unpackings that were killed or stopped leave beside their targets: found, set aside and
// removed, a removal that is stopped keeping the rest for later.
TEST_F(ZipFileTest, UnfinishedUnpackingsAreFoundSetAsideAndRemoved) {
    m_temp.Write("game/.7.unpacking/new/index.dat", "[config]\nfile=half.sh\n");
    m_temp.Write("game/.7.unpacking/kept/0", "old");
    std::filesystem::create_directories(m_temp.Path() / "game/.8.unpacking");
    m_temp.Write("game/.9.unpacking", "a file of that name is no unpacking");
    std::filesystem::create_symlink(m_temp.Path() / "game/.8.unpacking", m_temp.Path() / "game/.10.unpacking");
    m_temp.Write("game/11/index.dat", "a game");
    const std::filesystem::path games = m_temp.Path() / "game";
    EXPECT_EQ(StagingFolder::UnfinishedIn(games), (std::vector<std::string>{"7", "8"}));
    EXPECT_TRUE(StagingFolder::IsUnfinished(games / "7"));
    EXPECT_FALSE(StagingFolder::IsUnfinished(games / "11"));

    for (const char* target : {"7", "8", "11"}) EXPECT_TRUE(StagingFolder::SetAside(games / target));
    EXPECT_TRUE(StagingFolder::UnfinishedIn(games).empty());
    const std::atomic<bool> stopped{true};
    EXPECT_EQ(StagingFolder::RemoveLeftovers(games, &stopped), StagingFolder::Removal::Halted);
    EXPECT_TRUE(std::filesystem::exists(games / ".leftovers"));
    // A removal whose time has come leaves the rest for the next one too.
    EXPECT_EQ(StagingFolder::RemoveLeftovers(games, nullptr, std::chrono::steady_clock::now()),
              StagingFolder::Removal::Halted);
    EXPECT_TRUE(std::filesystem::exists(games / ".leftovers/"));
    EXPECT_EQ(StagingFolder::RemoveLeftovers(games, nullptr), StagingFolder::Removal::Done);
    EXPECT_EQ(Tree(games), (std::vector<std::string>{".10.unpacking", ".9.unpacking", "11/", "11/index.dat"}));
}

// A game whose unpacking was killed while its files moved in, part old and part new: the next
// extraction puts the archive whole into it, and only then does the mark go.
TEST_F(ZipFileTest, AGamePartOldAndPartNewIsMadeWholeByTheNextExtraction) {
    m_temp.Write("game/7/index.dat", "[config]\nfile=new.sh\n");
    m_temp.Write("game/7/old.sh", "old");
    m_temp.Write("game/7/data/level.dat", "old level");
    m_temp.Write("game/.7.unpacking/kept/0", "[config]\nfile=old.sh\n");
    m_temp.Write("game/.7.unpacking/new/data/level.dat", "new level");
    const std::filesystem::path archive =
        Archive(ZipWriter().Add("index.dat", "[config]\nfile=new.sh\n").Add("new.sh", "new").Add("data/level.dat", "new level"));
    ASSERT_TRUE(Extract(archive));
    EXPECT_EQ(StagingFolder::RemoveLeftovers(m_temp.Path() / "game", nullptr), StagingFolder::Removal::Done);
    EXPECT_EQ(FolderContents(Game()), (std::map<std::string, std::string>{{"data", "(folder)"},
                                                                          {"data/level.dat", "new level"},
                                                                          {"index.dat", "[config]\nfile=new.sh\n"},
                                                                          {"new.sh", "new"},
                                                                          {"old.sh", "old"}}));
    EXPECT_FALSE(StagingFolder::IsUnfinished(Game()));
    EXPECT_EQ(Tree(m_temp.Path() / "game"), (std::vector<std::string>{"7/", "7/data/", "7/data/level.dat",
                                                                      "7/index.dat", "7/new.sh", "7/old.sh"}));
}

// A stop that comes while the files move in ends the moves where they are, without putting the
// game back (that would hold a quit as long again): the game stays marked unfinished, and the
// next extraction puts the archive in whole.
TEST_F(ZipFileTest, MovesThatAStopCutsStayMarkedUntilTheNextExtraction) {
    m_temp.Write("game/7/index.dat", "old index");
    m_temp.Write("game/7/old.dat", "old");
    std::atomic<bool> stop{false};
    {
        StagingFolder staging(Game(), &stop);
        ASSERT_TRUE(staging.Prepare());
        m_temp.Write(std::filesystem::relative(staging.NewFiles() / "index.dat", m_temp.Path()).string(), "new");
        stop = true;
        EXPECT_FALSE(staging.Commit());
    }
    EXPECT_TRUE(StagingFolder::IsUnfinished(Game()));
    EXPECT_EQ(m_temp.Read("game/7/old.dat"), "old");
    ASSERT_TRUE(Extract(Archive(ZipWriter().Add("index.dat", "new index"))));
    EXPECT_FALSE(StagingFolder::IsUnfinished(Game()));
    EXPECT_EQ(m_temp.Read("game/7/index.dat"), "new index");
}

TEST_F(ZipFileTest, ManySmallEntriesReadAcrossTheArchive) {
    // Entries and directory that span several buffered windows of the archive.
    ZipWriter writer;
    std::vector<std::string> data;
    for (int i = 0; i < 2000; ++i) {
        std::string bytes;
        for (int j = 0; j < 150; ++j) bytes += static_cast<char>((i * 131 + j * 7919) % 251);
        ZipWriter::Entry entry = Named("f" + std::to_string(i % 7) + "/" + std::to_string(i) + ".bin");
        entry.data = bytes;
        entry.stored = true;
        writer.Add(entry);
        data.push_back(bytes);
    }
    CZipFile zip;
    ASSERT_TRUE(zip.Open(Wide(Archive(writer))));
    ASSERT_EQ(zip.GetFileList().size(), 2000u);
    EXPECT_TRUE(zip.TestArchive());
    ASSERT_TRUE(zip.ExtractTo(Wide(Game())));
    for (int i = 0; i < 2000; i += 97)
        EXPECT_EQ(m_temp.Read("game/7/f" + std::to_string(i % 7) + "/" + std::to_string(i) + ".bin"), data[i])
            << i;
}

TEST_F(ZipFileTest, LongNameIsListedWithoutReadingPastTheBuffer) {
    CZipFile zip;
    ASSERT_TRUE(zip.Open(Wide(Archive(ZipWriter().Add(std::string(1000, 'n'), "x").Add("ok.txt", "x")))));
    ASSERT_EQ(zip.GetFileList().size(), 2u);
    EXPECT_EQ(zip.GetFileList()[0].name, L"");
    EXPECT_EQ(zip.GetFileList()[1].name, L"ok.txt");
}

TEST_F(ZipFileTest, StopFlagEndsTheExtraction) {
    const std::filesystem::path archive = Archive(ZipWriter().Add("a.txt", "a").Add("b.txt", "b"));
    std::atomic<bool> stop{true};
    CZipFile zip;
    zip.SetStopFlag(&stop);
    ASSERT_TRUE(zip.Open(Wide(archive)));
    EXPECT_FALSE(zip.ExtractTo(Wide(Game())));
    EXPECT_TRUE(Tree(Game()).empty());
}

TEST_F(ZipFileTest, EmptyArchiveIsNotExtracted) {
    // minizip does not find the directory of an archive that is nothing but its end record, so
    // such an archive already fails to open; either way nothing is extracted.
    EXPECT_FALSE(Extract(Archive(ZipWriter())));
    EXPECT_TRUE(Tree(Game()).empty());
}

TEST_F(ZipFileTest, MissingOrNonZipFilesDoNotOpen) {
    CZipFile zip;
    EXPECT_FALSE(zip.Open(L""));
    EXPECT_FALSE(zip.Open(Wide(m_temp.Path() / "missing.zip")));
    EXPECT_FALSE(zip.Open(Wide(m_temp.Write("text.zip", "this is not an archive"))));
    EXPECT_FALSE(zip.Open(Wide(m_temp.Write("empty.zip", ""))));
    // A pipe with no writer is refused at once rather than waited on.
    ASSERT_EQ(mkfifo((m_temp.Path() / "pipe.zip").c_str(), 0600), 0);
    EXPECT_FALSE(zip.Open(Wide(m_temp.Path() / "pipe.zip")));
    EXPECT_FALSE(zip.ExtractTo(Wide(Game())));
}

TEST_F(ZipFileTest, DamagedArchivesFailAndLeaveNoBrokenFile) {
    ZipWriter::Entry stored = Named("data.bin");
    stored.data = std::string(5000, 'A') + "MARK" + std::string(5000, 'B');
    stored.stored = true;
    ZipWriter::Entry deflated = Named("packed.bin");
    for (int i = 0; i < 20000; ++i) deflated.data += static_cast<char>('a' + (i * 7919) % 26);
    {
        CZipFile zip;
        ASSERT_TRUE(zip.Open(Wide(Archive(ZipWriter().Add(stored).Add(deflated)))));
        EXPECT_TRUE(zip.TestArchive());
    }
    EXPECT_TRUE(Tree(Game()).empty()) << "a test writes nothing";
    const std::string good = m_temp.Read("download/7.zip");

    struct DamageCase {
        const char* label;
        std::function<std::string(std::string)> damage;
    };
    const DamageCase cases[] = {
        {"wrong CRC",
         [](std::string bytes) {
             bytes[bytes.find("MARK")] = 'X';
             return bytes;
         }},
        {"deflated data broken",
         [&](std::string bytes) {
             size_t start = bytes.find("packed.bin") + 10;  // after the local header's name
             for (size_t i = start + 100; i < start + 200; ++i) bytes[i] = static_cast<char>(~bytes[i]);
             return bytes;
         }},
        {"wrong CRC with the data a byte short of its declared size",
         [](std::string bytes) {
             bytes[bytes.find("MARK")] = 'X';
             // data.bin comes first: its size in the local header, then in the directory.
             for (size_t at : {size_t{22}, bytes.find("PK\x01\x02") + 24}) {
                 std::uint32_t size = 0;
                 std::memcpy(&size, &bytes[at], sizeof size);
                 ++size;
                 std::memcpy(&bytes[at], &size, sizeof size);
             }
             return bytes;
         }},
        {"cut in the middle", [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); }},
        {"cut in the directory", [](std::string bytes) { return bytes.substr(0, bytes.size() - 30); }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(Game());
        auto path = m_temp.Write("download/7.zip", c.damage(good));
        CZipFile zip;
        if (zip.Open(Wide(path))) {
            EXPECT_FALSE(zip.ExtractTo(Wide(Game())));
            EXPECT_FALSE(zip.TestArchive());
        }
        EXPECT_TRUE(Tree(Game()).empty());
    }
}

}  // namespace
