/*
 * Exercises the file helpers on real files, with each test making its own TempFolder. It covers
 * atomic writes that either replace a file whole or leave it as it was, and reads that give
 * nothing for a missing path or for anything that is not a regular file. It also covers setting a
 * file aside under a free name and clearing leftover temporaries of a target. Several tests count
 * the folder's entries afterwards, so a temporary left behind by a write shows up as a wrong
 * count. One test points XDG_CONFIG_HOME at the temporary folder before asking InstallRecord and
 * AutostartEntry for their paths.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempFolder.h"
#include "platform/AutostartEntry.h"
#include "platform/Files.h"
#include "platform/InstallRecord.h"
#include "platform/XmlDocument.h"

namespace {

// The checks require an absolute wide path that ends in a slash and names an existing folder once
// FromWide turns it back into a path.
TEST(Files, ExecutableFolderEndsInSlash) {
    std::wstring folder = Files::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), L'/');
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_TRUE(std::filesystem::is_directory(Files::FromWide(folder)));
}

// The call reports true both when it makes the folder and when the name is already taken. A
// regular file of that name stays a file, and a second call on an existing folder still succeeds.
TEST(Files, CreateFolderIfAbsentLeavesFilesAndFoldersAlone) {
    TempFolder temp;
    temp.Write("ico", "a file of that name");
    EXPECT_TRUE(Files::CreateFolderIfAbsent(temp.Path() / "ico"));
    EXPECT_TRUE(std::filesystem::is_regular_file(temp.Path() / "ico"));
    EXPECT_TRUE(Files::CreateFolderIfAbsent(temp.Path() / "pic"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "pic"));
    EXPECT_TRUE(Files::CreateFolderIfAbsent(temp.Path() / "pic"));
}

// Exactly one entry afterwards means the temporary used for the write was renamed onto the target
// and not left beside it.
TEST(Files, WriteAtomicallyReplacesWholeAndLeavesNoTemporary) {
    TempFolder temp;
    temp.Write("set.xml", "old");
    ASSERT_TRUE(Files::WriteFileAtomically(temp.Path() / "set.xml", "new content"));
    EXPECT_EQ(temp.Read("set.xml"), "new content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

// The write must report false, keep the folder and its contents, and remove its own temporary, so
// the folder is the only entry left.
TEST(Files, FailedRenameLeavesTargetAndNoTemporary) {
    TempFolder temp;
    temp.Write("set.xml/inside", "old");  // the target is a folder: the rename must fail
    EXPECT_FALSE(Files::WriteFileAtomically(temp.Path() / "set.xml", "new"));
    EXPECT_EQ(temp.Read("set.xml/inside"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

// A missing parent folder makes the write fail.
TEST(Files, WriteIntoMissingFolderFails) {
    TempFolder temp;
    EXPECT_FALSE(Files::WriteFileAtomically(temp.Path() / "no" / "set.xml", "x"));
}

// The embedded zero byte shows the content is taken by its length and not as a C string. An empty
// file gives an empty string, unlike a missing path or a folder, which give nullopt. 3 << 20 makes
// a 3 MiB file.
TEST(Files, ReadWholeFile) {
    TempFolder temp;
    temp.Write("a.bin", std::string("a\0b", 3));
    EXPECT_EQ(Files::ReadWholeFile(temp.Path() / "a.bin"), std::string("a\0b", 3));
    EXPECT_EQ(Files::ReadWholeFile(temp.Path() / "missing"), std::nullopt);
    EXPECT_EQ(Files::ReadWholeFile(temp.Path()), std::nullopt) << "a folder";
    temp.Write("empty", "");
    EXPECT_EQ(Files::ReadWholeFile(temp.Path() / "empty"), "");
    const std::string large(3 << 20, 'x');
    temp.Write("large", large);
    EXPECT_EQ(Files::ReadWholeFile(temp.Path() / "large"), large);
    // A file without a size (as /proc gives them) is read to its end.
    const std::optional<std::string> status = Files::ReadWholeFile("/proc/self/status");
    // VmRSS is one of the fields /proc/self/status lists, so finding it shows that content was
    // read past a reported size of zero.
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("VmRSS"), std::string::npos);
}

// Each reader of the programs' own files, at a path that holds a named pipe with nobody at its other
// end (opening one to read would wait for a writer) and at one that holds a folder: what is not a
// regular file reads as a file that cannot be read, at once. A link to a regular file still reads.
TEST(Files, OnlyRegularFilesAreReadAsTheProgramsOwn) {
    // The variable is set before FilePath and EntryPath are called, so any path they build from it
    // lies inside the temporary folder; setenv with 1 overwrites any earlier value.
    TempFolder temp;
    setenv("XDG_CONFIG_HOME", temp.Path().c_str(), 1);
    const std::filesystem::path installRecord = InstallRecord::FilePath();
    const std::filesystem::path autostart = AutostartEntry::EntryPath("Orbelle");
    std::filesystem::create_directories(installRecord.parent_path());
    std::filesystem::create_directories(autostart.parent_path());
    const std::filesystem::path program = "/opt/Orbelle/Tavrin_Client";
    const std::string entry = "[Desktop Entry]\nExec=" + program.string() + "\n";
    // Each row pairs a reader with the path it reads, the content that must make it succeed, and
    // whether a link to that content is accepted. ReadRegularFile is the only row that refuses a
    // link.
    struct Reader {
        const char* label;
        std::filesystem::path path;
        std::string regular;  // what it holds when it is a regular file
        bool followsLink;
        std::function<bool()> reads;
    } readers[] = {
        {"ReadWholeFile", temp.Path() / "gamelist.xml", "x", true,
         [&] { return Files::ReadWholeFile(temp.Path() / "gamelist.xml").has_value(); }},
        {"ReadRegularFile", temp.Path() / "index.dat", "x", false,
         [&] { return Files::ReadRegularFile(AT_FDCWD, temp.Path() / "index.dat").has_value(); }},
        {"OpenRegularFile", temp.Path() / "1.zip", "x", true,
         [&] {
             const int fd = Files::OpenRegularFile(temp.Path() / "1.zip");
             return fd >= 0 && close(fd) == 0;
         }},
        {"XmlDocument::Load", temp.Path() / "set.xml", "<set/>", true,
         [&] { return XmlDocument().Load(temp.Path() / "set.xml"); }},
        {"InstallRecord::ReadValue", installRecord, "Installdate=2026-12-15 08:00:00\n", true,
         [&] { return InstallRecord::ReadValue(L"Installdate").has_value(); }},
        {"AutostartEntry::Names", autostart, entry, true,
         [&] { return AutostartEntry::Names("Orbelle", program); }},
    };
    // The same path holds in turn a pipe, a folder, a link to a regular file and the regular file
    // itself, and each is removed before the next. A reader that opened the pipe for reading would
    // block here with no writer.
    for (const Reader& reader : readers) {
        ASSERT_EQ(mkfifo(reader.path.c_str(), 0600), 0) << reader.label;
        EXPECT_FALSE(reader.reads()) << reader.label << ": a pipe";
        std::filesystem::remove(reader.path);
        std::filesystem::create_directory(reader.path);
        EXPECT_FALSE(reader.reads()) << reader.label << ": a folder";
        std::filesystem::remove(reader.path);
        // The link's target gets the reader's own valid content, so only the fact that it is a
        // link decides the result.
        temp.Write("target", reader.regular);
        std::filesystem::create_symlink(temp.Path() / "target", reader.path);
        EXPECT_EQ(reader.reads(), reader.followsLink) << reader.label << ": a link";
        std::filesystem::remove(reader.path);
        // Write takes a name relative to the temporary folder, so the absolute path is made
        // relative, subfolders included, for the InstallRecord and autostart paths.
        temp.Write(std::filesystem::relative(reader.path, temp.Path()).string(), reader.regular);
        EXPECT_TRUE(reader.reads()) << reader.label << ": a regular file";
        std::filesystem::remove(reader.path);
    }
}

// Each round moves gamelist.xml away again. The first copy takes the plain suffix and later ones
// add -1 and -2, so none overwrites an earlier kept file. With nothing left to move, the result is
// nullopt.
TEST(Files, SetAsideNeverReplacesAFileKeptEarlier) {
    TempFolder temp;
    for (const char* content : {"first", "second", "third"}) {
        temp.Write("gamelist.xml", content);
        EXPECT_TRUE(Files::SetAside(temp.Path() / "gamelist.xml", ".bad"));
    }
    EXPECT_EQ(temp.Read("gamelist.xml.bad"), "first");
    EXPECT_EQ(temp.Read("gamelist.xml.bad-1"), "second");
    EXPECT_EQ(temp.Read("gamelist.xml.bad-2"), "third");
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "gamelist.xml"));
    EXPECT_EQ(Files::SetAside(temp.Path() / "gamelist.xml", ".bad"), std::nullopt) << "nothing to set aside";
}

// Only the two written files named target, .tmp- and six letters or digits go. A shorter or longer
// tail, another target, a longer prefix or a dot among the six fail the match, and a folder or a
// link with a matching name is kept.
TEST(Files, LeftoverTemporariesOfATargetAreRemoved) {
    TempFolder temp;
    for (const char* name : {"gamelist.xml.tmp-Ab12Cd", "gamelist.xml.tmp-XXXXXX"})
        temp.Write(name, "partial");
    const std::vector<std::string> others = {"gamelist.xml", "gamelist.xml.tmp-short",
                                             "gamelist.xml.tmp-muchlonger", "DownLog.xml.tmp-Ab12Cd",
                                             "xgamelist.xml.tmp-Ab12Cd", "gamelist.xml.tmp-Ab.2Cd"};
    for (const std::string& name : others) temp.Write(name, "kept");
    // Named like a leftover, but no write makes such a thing.
    std::filesystem::create_directory(temp.Path() / "gamelist.xml.tmp-F0lder");
    std::filesystem::create_symlink("gamelist.xml", temp.Path() / "gamelist.xml.tmp-L1nk00");
    Files::RemoveLeftoverTemporaries(temp.Path() / "gamelist.xml");
    for (const std::string& name : others) EXPECT_EQ(temp.Read(name), "kept") << name;
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "gamelist.xml.tmp-F0lder"));
    EXPECT_TRUE(std::filesystem::is_symlink(temp.Path() / "gamelist.xml.tmp-L1nk00"));
    // The kept files plus the folder and the link: both matching leftovers must be gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}),
              static_cast<std::ptrdiff_t>(others.size() + 2));
    // The call must return normally when the target's folder does not exist.
    Files::RemoveLeftoverTemporaries(temp.Path() / "missing" / "gamelist.xml");  // no folder: nothing happens
}

// A two-byte GBK pair inside a path is re-encoded as three UTF-8 bytes, and the ASCII around it is
// left unchanged.
TEST(Files, GbkPathBecomesUtf8) {
    EXPECT_EQ(Files::FromGbk("game/\xD6\xD0.txt").string(), "game/\xE4\xB8\xAD.txt");
}

}  // namespace
