// Running and deleting fixture games through the unzip thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "Eventually.h"
#include "FakePrograms.h"
#include "FolderContents.h"
#include "RecordingSink.h"
#include "SmallDisk.h"
#include "TempFolder.h"
#include "ZipWriter.h"
#include "client/core/ClientTables.h"
#include "client/core/DownloadMessages.h"
#include "client/core/FoldersInTheWay.h"
#include "client/core/StagingFolder.h"
#include "client/core/UnzipMessages.h"
#include "client/core/UnzipThread.h"
#include "platform/Processes.h"
#include "platform/TextCodec.h"

namespace {

using namespace std::string_literals;

const char kScript[] = "#!/bin/sh\npwd > ran.txt\n";

// Waits until the condition holds; the deadline only guards against a hang.
bool WaitFor(const std::function<bool()>& condition) {
    return Eventually::Holds(condition);
}

// The tables of a client whose program folder is this one, with the default settings.
ClientTables TablesFor(const std::filesystem::path& program) {
    ClientTables tables;
    tables.m_pSetInfo = std::make_unique<SetInfo>();
    tables.m_strProgramFolder = TextCodec::Utf8ToWide(program.string() + "/");
    return tables;
}

// A desktop folder of the test's own, named by a user-dirs.dirs of its own as the desktop keeps it.
class TestDesktop {
  public:
    explicit TestDesktop(bool made = true) {
        m_config.Write("user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + Folder().string() + "\"\n");
        if (made) std::filesystem::create_directories(Folder());
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_oldConfig = old;
        setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
    }
    ~TestDesktop() {
        if (m_oldConfig)
            setenv("XDG_CONFIG_HOME", m_oldConfig->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    std::filesystem::path Folder() const { return m_config.Path() / "桌面"; }
    // The names of what the folder holds, sorted.
    std::vector<std::string> Launchers() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(Folder(), error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Read(const std::string& name) const { return m_config.Read("桌面/" + name); }
    void Write(const std::string& name, const std::string& text) const {
        m_config.Write("桌面/" + name, text);
    }

  private:
    TempFolder m_config;
    std::optional<std::string> m_oldConfig;  // unset when the variable was not set
};

class UnzipThreadTest : public ::testing::Test {
  protected:
    UnzipThreadTest() {
        std::filesystem::create_directories(m_folder.Path() / "download");
        m_tables.m_pSetInfo = std::make_unique<SetInfo>();
        m_tables.m_strProgramFolder = m_folder.WideFolder();
        m_thread.Start();
    }

    std::filesystem::path Game(int id) const { return m_folder.Path() / "game" / std::to_string(id); }
    void WriteArchive(int id, ZipWriter writer) const {
        writer.Write(m_folder.Path() / "download" / (std::to_string(id) + ".zip"));
    }
    static ZipWriter ScriptGame(const std::string& startValue = "run.sh") {
        ZipWriter writer;
        writer.Add("index.dat", "[config]\nfile=" + startValue + "\n")
            .Add(UnixEntry("run.sh", kScript, 0100755));
        return writer;
    }
    // Posts the request and returns the answer's lParam.
    LPARAM Request(UINT message, int id) {
        const size_t seen = m_window.MessagesOf(WM_LOCAL_GAME_ACTION).size();
        m_thread.PostThreadMessage(message, MakeParam(id, 0), 0);
        EXPECT_TRUE(m_window.WaitFor(WM_LOCAL_GAME_ACTION, seen + 1));
        std::vector<Message> answers = m_window.MessagesOf(WM_LOCAL_GAME_ACTION);
        if (answers.size() <= seen) return -1;
        EXPECT_EQ(answers[seen].wParam, MakeParam(id, message == WM_RUN_GAME ? LA_RUN_RESULT : LA_DELETED));
        return answers[seen].lParam;
    }
    void AddGame(int id, const char* name) {
        GameInfo& game = m_tables.m_gameMap[std::to_string(id)];
        game.id = std::to_string(id);
        game.name = TextCodec::Utf8ToGbk(name);
    }
    LPARAM Run(int id) { return Request(WM_RUN_GAME, id); }
    LPARAM Delete(int id) { return Request(WM_DELETE_GAME, id); }
    bool Ran(int id) {
        return WaitFor([&] {
            return m_folder.Read("game/" + std::to_string(id) + "/ran.txt") == Game(id).string() + "\n";
        });
    }

    TempFolder m_folder;
    ClientTables m_tables;
    RecordingSink m_window;
    UnzipThread m_thread{m_window.Handle(), m_tables};
};

TEST_F(UnzipThreadTest, ArchiveIsUnpackedAndTheGameStartedInItsFolder) {
    WriteArchive(7, ScriptGame());
    EXPECT_EQ(Run(7), 0x40000);
    EXPECT_TRUE(Ran(7));
}

TEST_F(UnzipThreadTest, IntactGameStartsWithoutItsArchive) {
    m_folder.Write("game/7/index.dat", "[Config]\nFile = \"run.sh\"\n");
    chmod(m_folder.Write("game/7/run.sh", kScript).c_str(), 0755);
    EXPECT_EQ(Run(7), 0x40000);
    EXPECT_TRUE(Ran(7));
}

TEST_F(UnzipThreadTest, GameWithoutItsStartFileIsUnpackedAgain) {
    WriteArchive(7, ScriptGame());
    m_folder.Write("game/7/index.dat", "[config]\nfile=run.sh\n");
    EXPECT_EQ(Run(7), 0x40000);
    EXPECT_TRUE(Ran(7));
}

TEST_F(UnzipThreadTest, FailuresHaveTheirRunResults) {
    struct RunCase {
        const char* label;
        std::optional<ZipWriter> archive;
        LPARAM expected;
    };
    const RunCase cases[] = {
        {"neither archive nor folder", std::nullopt, 0x1},
        {"archive with a hostile entry", ZipWriter().Add("../escape.txt", "x"), 0x10001},
        {"no index.dat", ZipWriter().Add(UnixEntry("run.sh", kScript, 0100755)), 0x20001},
        {"start file missing", ScriptGame("missing.sh"), 0x30001},
        {"start file above the folder", ScriptGame("..\\7\\run.sh"), 0x30001},
        {"start file on a drive", ScriptGame("D:\\run.sh"), 0x30001},
        {"start file absolute", ScriptGame("/bin/sh"), 0x30001},
    };
    int id = 10;
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.archive) WriteArchive(id, *c.archive);
        EXPECT_EQ(Run(id), c.expected);
        ++id;
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "game" / "escape.txt"));
}

// Archives that fail part way: nothing they name outside the game folder is written, and
// nothing of them stays in it to be started.
TEST_F(UnzipThreadTest, ArchiveThatFailsPartWayLeavesNothingThatStarts) {
    m_folder.Write("Tavrin_Client", "the client");
    m_folder.Write("gamelist.xml", "<gamelist/>");
    ZipWriter::Entry client;
    client.name = "..\0/..\0/Tavrin_Client"s;
    client.data = "#!/bin/sh\necho replaced the client\n";
    ZipWriter::Entry catalogue;
    catalogue.name = "..\0\0/..\0/gamelist.xml"s;
    catalogue.data = "<gamelist>replaced</gamelist>";
    ZipWriter::Entry broken;
    broken.name = "data/level.dat";
    broken.data = "LEVEL DATA";
    broken.stored = true;
    WriteArchive(7, ScriptGame().Add(client).Add(catalogue).Add("data/level.dat", "level"));
    WriteArchive(8, ScriptGame().Add(broken));
    {
        // The last entry's stored bytes no longer match its CRC.
        const std::filesystem::path archive = m_folder.Path() / "download" / "8.zip";
        std::string bytes = m_folder.Read("download/8.zip");
        bytes[bytes.find("LEVEL DATA")] = 'X';
        m_folder.Write("download/8.zip", bytes);
        ASSERT_TRUE(std::filesystem::exists(archive));
    }
    for (int id : {7, 8}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Run(id), 0x10001);
        EXPECT_FALSE(std::filesystem::exists(Game(id)));
    }
    EXPECT_EQ(m_folder.Read("Tavrin_Client"), "the client");
    EXPECT_EQ(m_folder.Read("gamelist.xml"), "<gamelist/>");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path() / "game"), {}), 0);
}

// A game whose start file is gone is unpacked again; an archive that is then refused leaves the
// game's files as they were.
TEST_F(UnzipThreadTest, ARefusedArchiveLeavesTheGameThatWasThere) {
    m_folder.Write("game/7/index.dat", "[config]\nfile=run.sh\n");
    m_folder.Write("game/7/save.dat", "the player's save");
    WriteArchive(7, ScriptGame().Add("save.dat", "a fresh save").Add("../escaped.txt", "x"));
    const std::map<std::string, std::string> before = FolderContents(Game(7));
    EXPECT_EQ(Run(7), 0x10001);
    EXPECT_EQ(FolderContents(Game(7)), before);
    // Nothing beside it either: no file of the archive, no folder of the extraction.
    std::vector<std::string> games;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path() / "game"))
        games.push_back(entry.path().filename().string());
    EXPECT_EQ(games, std::vector<std::string>{"7"});
}

// Only regular files are opened as a game's index and start file: a pipe, a socket or a folder
// planted there is refused without waiting, with the result a missing file has, and the requests
// after it are answered.
TEST_F(UnzipThreadTest, OnlyRegularFilesAreOpenedAsIndexAndStartFile) {
    auto pipe = [](const std::filesystem::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); };
    auto folder = [](const std::filesystem::path& path) { std::filesystem::create_directories(path); };
    auto socketFile = [](const std::filesystem::path& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.native().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    };
    struct PlantCase {
        const char* label;
        const char* planted;  // in the game folder
        std::function<void(const std::filesystem::path&)> plant;
        std::optional<ZipWriter> archive;
        LPARAM expected;
    };
    const ZipWriter startFileOnly = ZipWriter().Add(UnixEntry("run.sh", kScript, 0100755));
    const ZipWriter indexOnly = ZipWriter().Add("index.dat", "[config]\nfile=run.sh\n");
    const PlantCase cases[] = {
        {"a pipe as index.dat, no archive", "index.dat", pipe, std::nullopt, 0x1},
        {"a pipe as index.dat, an archive without one", "index.dat", pipe, startFileOnly, 0x20001},
        {"a socket as index.dat", "index.dat", socketFile, startFileOnly, 0x20001},
        {"a folder as index.dat", "index.dat", folder, startFileOnly, 0x20001},
        {"a pipe as the start file", "run.sh", pipe, indexOnly, 0x30001},
        {"a socket as the start file", "run.sh", socketFile, indexOnly, 0x30001},
        {"a folder as the start file", "run.sh", folder, indexOnly, 0x30001},
        {"a pipe as index.dat, replaced by the archive's", "index.dat", pipe, ScriptGame(), 0x40000},
    };
    int id = 30;
    for (const PlantCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string game = "game/" + std::to_string(id) + "/";
        std::filesystem::create_directories(Game(id));
        if (std::string_view(c.planted) != "index.dat")
            m_folder.Write(game + "index.dat", "[config]\nfile=run.sh\n");
        if (std::string_view(c.planted) != "run.sh")
            chmod(m_folder.Write(game + "run.sh", kScript).c_str(), 0755);
        c.plant(Game(id) / c.planted);
        if (c.archive) WriteArchive(id, *c.archive);
        EXPECT_EQ(Run(id), c.expected);
        if (c.expected == 0x40000) {
            EXPECT_TRUE(Ran(id));
        }
        EXPECT_EQ(Delete(id), 0);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Game(id))));
        ++id;
    }
}

// A start file is found and run only through the game folder's own files.
TEST_F(UnzipThreadTest, NoLinkIsFollowedToTheStartFile) {
    const std::filesystem::path elsewhere = m_folder.Path() / "elsewhere";
    m_folder.Write("elsewhere/index.dat", "[config]\nfile=run.sh\n");
    m_folder.Write("elsewhere/run.sh", kScript);
    std::filesystem::permissions(elsewhere / "run.sh", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    struct LinkCase {
        const char* label;
        std::function<void(const std::filesystem::path& game)> make;
    };
    const LinkCase cases[] = {
        {"the game folder", [&](const auto& game) { std::filesystem::create_directory_symlink(elsewhere, game); }},
        {"index.dat",
         [&](const auto& game) {
             std::filesystem::create_directories(game);
             std::filesystem::copy_file(elsewhere / "run.sh", game / "run.sh");
             std::filesystem::create_symlink(elsewhere / "index.dat", game / "index.dat");
         }},
        {"the start file",
         [&](const auto& game) {
             std::filesystem::create_directories(game);
             std::filesystem::copy_file(elsewhere / "index.dat", game / "index.dat");
             std::filesystem::create_symlink(elsewhere / "run.sh", game / "run.sh");
         }},
        {"a folder on the way",
         [&](const auto& game) {
             std::filesystem::create_directories(game);
             m_folder.Write("game/" + game.filename().string() + "/index.dat", "[config]\nfile=bin/run.sh\n");
             std::filesystem::create_directory_symlink(elsewhere, game / "bin");
         }},
    };
    int id = 20;
    std::filesystem::create_directories(m_folder.Path() / "game");
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.label);
        c.make(Game(id));
        // Not usable, and no archive to unpack it from: nothing is started.
        EXPECT_EQ(Run(id), 0x1);
        ++id;
    }
}

TEST_F(UnzipThreadTest, FailedLaunchIsReportedAsFailure) {
    FakePrograms fakes;
    fakes.HidePath();  // no xdg-open for a file that is not executable
    WriteArchive(7, ZipWriter().Add("index.dat", "[config]\nfile=readme.txt\n").Add("readme.txt", "x"));
    EXPECT_EQ(Run(7), 0x30001);
}

TEST_F(UnzipThreadTest, EmptyStartValueOpensTheGameFolder) {
    FakePrograms fakes;
    fakes.Add("xdg-open");
    WriteArchive(7, ZipWriter().Add("index.dat", "[config]\nfile=\n"));
    EXPECT_EQ(Run(7), 0x40000);
    ASSERT_TRUE(
        WaitFor([&] { return m_folder.Read("game/7/out.txt").find("xdg-open") != std::string::npos; }));
    EXPECT_NE(m_folder.Read("game/7/out.txt").find("\n" + Game(7).string() + "\n"), std::string::npos);
}

TEST_F(UnzipThreadTest, ShortcutIsMadeOnceWhenTheSettingsAskForIt) {
    FakePrograms fakes;
    fakes.Add("wine");
    TestDesktop desktop;
    m_tables.m_pSetInfo->shortcut = true;
    AddGame(7, "星际矿工");
    WriteArchive(7, ZipWriter().Add("index.dat", "[config]\nfile=game.exe\n").Add("game.exe", "MZ"));
    EXPECT_EQ(Run(7), 0x40000);
    ASSERT_EQ(desktop.Launchers(), std::vector<std::string>{"星际矿工.desktop"});
    const std::string text = desktop.Read("星际矿工.desktop");
    EXPECT_NE(text.find("Name=星际矿工\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"" + (fakes.Folder() / "wine").string() + "\" \"" +
                        (Game(7) / "game.exe").string() + "\""),
              std::string::npos);
    EXPECT_NE(text.find("Path=" + Game(7).string() + "\n"), std::string::npos);

    // The user's own changes to the game's launcher stay.
    const std::string edited = "[Desktop Entry]\nName=我的矿工\nPath=" + Game(7).string() + "\n";
    desktop.Write("星际矿工.desktop", edited);
    EXPECT_EQ(Run(7), 0x40000);
    EXPECT_EQ(desktop.Read("星际矿工.desktop"), edited);
    EXPECT_EQ(desktop.Launchers(), std::vector<std::string>{"星际矿工.desktop"});
}

// Every demo game starts "game.html": their launchers are named after the games, and a game
// whose name another game's launcher has already gets one with its id.
TEST_F(UnzipThreadTest, LaunchersOfGamesWithOneStartFileAreTheirOwn) {
    TestDesktop desktop;
    m_tables.m_pSetInfo->shortcut = true;
    AddGame(7, "贪吃蛇");
    AddGame(8, "打地鼠");
    AddGame(9, "贪吃蛇");
    for (int id : {7, 8, 9}) {
        WriteArchive(id, ScriptGame("game.html").Add(UnixEntry("game.html", kScript, 0100755)));
        EXPECT_EQ(Run(id), 0x40000) << id;
    }
    EXPECT_EQ(Run(9), 0x40000);  // again: its launcher is found under its second name
    EXPECT_EQ(desktop.Launchers(),
              (std::vector<std::string>{"打地鼠.desktop", "贪吃蛇 (9).desktop", "贪吃蛇.desktop"}));
    EXPECT_NE(desktop.Read("贪吃蛇.desktop").find("Path=" + Game(7).string() + "\n"), std::string::npos);
    EXPECT_NE(desktop.Read("打地鼠.desktop").find("Path=" + Game(8).string() + "\n"), std::string::npos);
    const std::string second = desktop.Read("贪吃蛇 (9).desktop");
    EXPECT_NE(second.find("Name=贪吃蛇 (9)\n"), std::string::npos);
    EXPECT_NE(second.find("Path=" + Game(9).string() + "\n"), std::string::npos);
}

TEST_F(UnzipThreadTest, NoShortcutWithoutTheSetting) {
    TestDesktop desktop;
    AddGame(7, "星际矿工");
    WriteArchive(7, ScriptGame());
    EXPECT_EQ(Run(7), 0x40000);
    EXPECT_TRUE(desktop.Launchers().empty());
}

TEST_F(UnzipThreadTest, DeletingMovesTheFolderToTheTrashAndRemovesTheArchive) {
    WriteArchive(7, ScriptGame());
    EXPECT_EQ(Run(7), 0x40000);
    ASSERT_TRUE(Ran(7));
    EXPECT_EQ(Delete(7), 0);
    EXPECT_FALSE(std::filesystem::exists(Game(7)));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "download/7.zip"));
    const std::filesystem::path trash = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Trash";
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(trash / "info"))
        found = found || TempFolder().Read(entry.path().string()).find("Path=" + Game(7).string()) !=
                             std::string::npos;
    EXPECT_TRUE(found);
    // Nothing left: still answered as deleted.
    EXPECT_EQ(Delete(7), 0);
}

// A game whose unpacking was cut or killed, its folder old, or part old and part new: it is
// unpacked again before it starts, by a run or in the background at start, and only then does
// its mark go. A finishing that fails keeps the mark, so the game still never starts as it is.
TEST_F(UnzipThreadTest, AGameLeftUnfinishedIsUnpackedAgainBeforeItStarts) {
    const struct {
        const char* label;
        UINT request;
        bool archiveWhole;
    } cases[] = {
        {"run", WM_RUN_GAME, true},
        {"finished in the background", WM_FINISH_UNPACKING, true},
        {"finished from a broken archive", WM_FINISH_UNPACKING, false},
    };
    int id = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string game = "game/" + std::to_string(id);
        m_folder.Write(game + "/index.dat", "[config]\nfile=old.sh\n");
        chmod(m_folder.Write(game + "/old.sh", "#!/bin/sh\necho old > ran.txt\n").c_str(), 0755);
        m_folder.Write("game/." + std::to_string(id) + ".unpacking/new/run.sh", "half");
        if (c.archiveWhole)
            WriteArchive(id, ScriptGame());
        else
            m_folder.Write("download/" + std::to_string(id) + ".zip", "PK broken");
        if (c.request == WM_RUN_GAME) {
            EXPECT_EQ(Run(id), 0x40000);
        } else {
            m_thread.PostThreadMessage(WM_FINISH_UNPACKING, MakeParam(id, 0), 0);
            // The thread answers requests in turn: once this one is answered, the finishing is done.
            EXPECT_EQ(Delete(id + 100), 0);
        }
        EXPECT_EQ(StagingFolder::IsUnfinished(Game(id)), !c.archiveWhole);
        EXPECT_EQ(m_folder.Read(game + "/index.dat"),
                  c.archiveWhole ? "[config]\nfile=run.sh\n" : "[config]\nfile=old.sh\n");
        if (c.request == WM_RUN_GAME) {
            EXPECT_TRUE(Ran(id));
        }
        if (!c.archiveWhole) {
            EXPECT_EQ(Run(id), 0x1);
            EXPECT_FALSE(std::filesystem::exists(Game(id) / "ran.txt"));
        }
        ++id;
    }
}

// An unpacking that cannot go in says why, on the run's road (as its run result) and on the
// start's finishing (with LA_FINISH_FAILED, once): a folder of the game where the archive has a
// file, which is named for the main window and keeps its files, or a disk without room. The
// game keeps its files and, when it was marked unfinished, its mark.
TEST_F(UnzipThreadTest, AnUnpackingThatCannotGoInSaysWhy) {
    const struct {
        const char* label;
        UINT request;
        WPARAM answer;  // with the id in the high word
        LPARAM lParam;
    } roads[] = {
        {"run", WM_RUN_GAME, LA_RUN_RESULT, RunResultParam(RR_FOLDER_IN_THE_WAY)},
        {"finished at start", WM_FINISH_UNPACKING, LA_FINISH_FAILED, DF_FOLDER_IN_THE_WAY},
        {"run on a full disk", WM_RUN_GAME, LA_RUN_RESULT, RunResultParam(RR_NO_ROOM)},
        {"finished at start on a full disk", WM_FINISH_UNPACKING, LA_FINISH_FAILED, DF_NO_ROOM},
    };
    // The old version: its start file is gone, so a run unpacks it, and a cut unpacking marked it.
    const auto writeGame = [](const std::filesystem::path& program, int id) {
        const std::string game = "game/" + std::to_string(id);
        TempFolder().Write((program / game / "index.dat").string(), "[config]\nfile=old.sh\n");
        TempFolder().Write((program / game / "data/level.dat/mine.dat").string(), "the player's own file");
        TempFolder().Write((program / ("game/." + std::to_string(id) + ".unpacking/new/x")).string(), "half");
    };
    const auto answered = [](const RecordingSink& window, WPARAM wParam, LPARAM lParam) {
        if (!window.WaitFor(WM_LOCAL_GAME_ACTION)) return false;
        const Message answer = window.MessagesOf(WM_LOCAL_GAME_ACTION)[0];
        return answer.wParam == wParam && answer.lParam == lParam;
    };
    int id = 40;
    for (const auto& road : roads) {
        SCOPED_TRACE(road.label);
        const WPARAM wParam = MakeParam(id, road.answer);
        if (road.lParam == RunResultParam(RR_NO_ROOM) || road.lParam == DF_NO_ROOM) {
            // The whole program folder on a disk too small for the game, with a thread of its own.
            enum Outcome { kToldAndKept, kOtherAnswer, kGameChanged };
            TempFolder zeros;
            ZipWriter::Entry large;
            large.name = "data/large.bin";
            large.data = std::string(2 << 20, '\0');
            ScriptGame().Add(large).Write(zeros.Path() / "game.zip");
            const std::filesystem::path program = m_folder.Path() / "small";
            const std::optional<int> outcome = RunOnSmallDisk(program, "size=512k", [&] {
                writeGame(program, id);
                std::filesystem::create_directories(program / "download");
                std::filesystem::copy_file(zeros.Path() / "game.zip", program / "download" / (std::to_string(id) + ".zip"));
                const std::filesystem::path game = program / "game" / std::to_string(id);
                const std::map<std::string, std::string> before = FolderContents(game);
                const ClientTables tables = TablesFor(program);
                RecordingSink window;
                UnzipThread thread(window.Handle(), tables);
                thread.Start();
                thread.PostThreadMessage(road.request, MakeParam(id, 0), 0);
                if (!answered(window, wParam, road.lParam)) return kOtherAnswer;
                const bool kept = FolderContents(game) == before && StagingFolder::IsUnfinished(game);
                return kept ? kToldAndKept : kGameChanged;
            });
            if (!outcome) GTEST_SKIP() << "no mount namespace of the test's own here";
            EXPECT_EQ(*outcome, kToldAndKept);
        } else {
            writeGame(m_folder.Path(), id);
            WriteArchive(id, ScriptGame().Add("data/level.dat", "level"));
            const std::map<std::string, std::string> before = FolderContents(Game(id));
            m_thread.PostThreadMessage(road.request, MakeParam(id, 0), 0);
            EXPECT_TRUE(answered(m_window, wParam, road.lParam));
            EXPECT_EQ(FoldersInTheWay::Take(id), L"data/level.dat");
            EXPECT_EQ(FolderContents(Game(id)), before);
            EXPECT_TRUE(StagingFolder::IsUnfinished(Game(id)));
            m_window.Clear();
        }
        ++id;
    }
}

// A game unpacked over its old version counts as unpacked once its files are in: the run is
// answered, and what the new files replaced goes from the leftovers after it. A quit stops a
// removal under way, and the next start finishes it.
TEST_F(UnzipThreadTest, WhatANewVersionReplacedIsRemovedAfterwardsAndAQuitLeavesTheRestForLater) {
    m_folder.Write("game/7/index.dat", "[config]\nfile=old.sh\n");
    m_folder.Write("game/7/run.sh", "the old start file, not executable");
    WriteArchive(7, ScriptGame());
    EXPECT_EQ(Run(7), 0x40000);
    EXPECT_TRUE(Ran(7));
    EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(m_folder.Path() / "game/.leftovers"); }));

    for (int i = 0; i < 20000; ++i) m_folder.Write("game/.leftovers/7-1/kept/" + std::to_string(i), "old");
    m_thread.PostThreadMessage(WM_REMOVE_LEFTOVERS, 0, 0);
    m_thread.Stop(std::chrono::steady_clock::now());
    UnzipThread next(m_window.Handle(), m_tables);
    next.Start();
    next.TakeUpUnfinishedUnpackings();
    EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(m_folder.Path() / "game/.leftovers"); }));
    EXPECT_EQ(m_folder.Read("game/7/index.dat"), "[config]\nfile=run.sh\n");
}

// At start, the marks that unpackings left are sorted by their games' states: a downloaded game
// is unpacked again, a game in the trash keeps its mark, and the others' marks are set aside.
TEST(SortUnfinishedUnpackings, FinishesDownloadedGamesAndSetsTheOthersAside) {
    TempFolder folder;
    // "99999" is no id a message can carry: it is never finished, whatever its state says.
    const std::pair<const char*, int> games[] = {{"1", GS_NONE},       {"2", GS_DOWNLOADING}, {"3", GS_PAUSED},
                                                 {"4", GS_DOWNLOADED}, {"5", GS_TRASH},       {"6", GS_CONNECTING},
                                                 {"99999", GS_DOWNLOADED}};
    GameMap map;
    for (const auto& [id, state] : games) {
        map[id].id = id;
        map[id].state = state;
        folder.Write("game/." + std::string(id) + ".unpacking/new/x", "x");
    }
    folder.Write("game/.7.unpacking/new/x", "a game the catalogue does not hold");
    const std::filesystem::path gamesFolder = folder.Path() / "game";
    EXPECT_EQ(SortUnfinishedUnpackings(gamesFolder, map), (std::vector<int>{4}));
    EXPECT_EQ(StagingFolder::UnfinishedIn(gamesFolder), (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(StagingFolder::RemoveLeftovers(gamesFolder, nullptr), StagingFolder::Removal::Done);
    EXPECT_EQ(StagingFolder::UnfinishedIn(gamesFolder), (std::vector<std::string>{"4", "5"}));
}

// A quit cuts an unpacking under way once its grace has passed: the game folder stays as it was
// (here: missing), and what the cut unpacking wrote stays beside it, for the next start to clear.
TEST_F(UnzipThreadTest, StopCutsAnUnpackingUnderWayAndLeavesItsFilesForLater) {
    ZipWriter writer = ScriptGame();
    for (int i = 0; i < 20000; ++i) writer.Add("data/" + std::to_string(i % 50) + "/" + std::to_string(i), "x");
    WriteArchive(7, std::move(writer));
    m_thread.PostThreadMessage(WM_RUN_GAME, MakeParam(7, 0), 0);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(m_folder.Path() / "game/.7.unpacking/new/data"); }));
    m_thread.Stop(std::chrono::steady_clock::now());
    EXPECT_FALSE(std::filesystem::exists(Game(7)));
    EXPECT_TRUE(StagingFolder::IsUnfinished(Game(7)));
}

// Deleting a game for good also removes what its unpackings left beside it.
TEST_F(UnzipThreadTest, DeletingRemovesWhatTheGamesUnpackingsLeft) {
    WriteArchive(7, ScriptGame());
    m_folder.Write("game/7/index.dat", "[config]\nfile=run.sh\n");
    m_folder.Write("game/.7.unpacking/new/run.sh", "half");
    m_folder.Write("game/.leftovers/7-1/kept/0", "old");
    EXPECT_EQ(Delete(7), 0);
    EXPECT_FALSE(std::filesystem::exists(Game(7)));
    // The mark goes before the answer; what it held is removed after it, in the background.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "game/.7.unpacking"));
    EXPECT_TRUE(WaitFor([&] {
        std::error_code error;
        return std::filesystem::is_empty(m_folder.Path() / "game", error) && !error;
    }));
    EXPECT_EQ(FolderContents(m_folder.Path() / "game"), (std::map<std::string, std::string>{}));
}

TEST_F(UnzipThreadTest, DeletingARunningGameEndsOnlyItsProcess) {
    const std::filesystem::path fixture =
        std::filesystem::path(std::getenv("ORBELLE_BINARY_DIR")) / "tests" / "orbelle_fixture_game";
    std::filesystem::create_directories(Game(7));
    std::filesystem::create_directories(Game(8));
    m_folder.Write("game/7/index.dat", "[config]\nfile=bin\\game\n");
    m_folder.Write("game/8/index.dat", "[config]\nfile=bin\\game\n");
    for (int id : {7, 8}) {
        std::filesystem::create_directories(Game(id) / "bin");
        std::filesystem::copy_file(fixture, Game(id) / "bin" / "game");
        EXPECT_EQ(Run(id), 0x40000);
    }
    std::vector<pid_t> running7, running8;
    ASSERT_TRUE(WaitFor([&] { return !(running7 = Processes::FindByImage(Game(7) / "bin/game")).empty(); }));
    ASSERT_TRUE(WaitFor([&] { return !(running8 = Processes::FindByImage(Game(8) / "bin/game")).empty(); }));

    EXPECT_EQ(Delete(7), 0);
    EXPECT_TRUE(WaitFor([&] { return !Processes::IsRunning(running7[0]); }));
    EXPECT_FALSE(std::filesystem::exists(Game(7)));
    EXPECT_TRUE(Processes::IsRunning(running8[0]));
    Processes::Kill(running8[0]);
}

}  // namespace

namespace {

// The launcher's name is the game's, made a file name.
TEST(CreateDesktopShortcut, NamesAreMadeFileNames) {
    struct NameCase {
        std::string name;  // UTF-8 here, GBK in the catalogue
        std::string launcher;
    };
    const std::string longName(300, 'x');
    const NameCase cases[] = {
        {"星际矿工", "星际矿工.desktop"},
        {"AC/DC 摇滚", "AC_DC 摇滚.desktop"},
        {"..隐藏的游戏", "隐藏的游戏.desktop"},
        {std::string("\x01坏\n名\t字\0!", 14), "坏名字!.desktop"},
        {"  两边空白  ", "两边空白.desktop"},
        {"", "7.desktop"},
        {". .", "7.desktop"},
        {"/", "_.desktop"},
        {longName, std::string(200, 'x') + ".desktop"},
        {"游" + longName, "游" + std::string(197, 'x') + ".desktop"},
    };
    TempFolder game;
    chmod(game.Write("run.sh", kScript).c_str(), 0755);
    SetInfo settings;
    settings.shortcut = true;
    for (const NameCase& c : cases) {
        TestDesktop desktop;
        EXPECT_TRUE(CreateDesktopShortcut(settings, game.Path() / "run.sh", game.Path(),
                                          TextCodec::Utf8ToGbk(c.name), 7));
        EXPECT_EQ(desktop.Launchers(), std::vector<std::string>{c.launcher}) << c.name;
    }
}

// Without a desktop folder, the launcher goes where the desktop expects it, and the folder is made.
TEST(CreateDesktopShortcut, MissingDesktopFolderIsMade) {
    TempFolder game;
    chmod(game.Write("run.sh", kScript).c_str(), 0755);
    SetInfo settings;
    settings.shortcut = true;
    TestDesktop desktop(false);
    ASSERT_FALSE(std::filesystem::exists(desktop.Folder()));
    EXPECT_TRUE(CreateDesktopShortcut(settings, game.Path() / "run.sh", game.Path(), "Snake", 7));
    EXPECT_EQ(desktop.Launchers(), std::vector<std::string>{"Snake.desktop"});
}

// What has both of a game's names and is not its launcher stays as it is: the game has none.
TEST(CreateDesktopShortcut, WhatHasTheNamesIsNeverReplaced) {
    TempFolder game;
    chmod(game.Write("run.sh", kScript).c_str(), 0755);
    SetInfo settings;
    settings.shortcut = true;
    TestDesktop desktop;
    desktop.Write("Snake.desktop", "the user's notes");
    std::filesystem::create_symlink(game.Path() / "run.sh", desktop.Folder() / "Snake (7).desktop");
    EXPECT_FALSE(CreateDesktopShortcut(settings, game.Path() / "run.sh", game.Path(), "Snake", 7));
    EXPECT_EQ(desktop.Read("Snake.desktop"), "the user's notes");
    EXPECT_TRUE(std::filesystem::is_symlink(desktop.Folder() / "Snake (7).desktop"));
    EXPECT_EQ(desktop.Launchers(), (std::vector<std::string>{"Snake (7).desktop", "Snake.desktop"}));
}

TEST(UnzipThreadDelete, FolderThatCannotGoToTheTrashIsReportedAndKept) {
    // In the test home, so that the trash of the home is the only one the move may use.
    const std::filesystem::path home = std::getenv("HOME");
    const std::filesystem::path program = home / "program-delete-test";
    std::filesystem::remove_all(program);
    TempFolder().Write((program / "game/7/index.dat").string(), "[config]\nfile=run.sh\n");
    TempFolder().Write((program / "download/7.zip").string(), "PK");
    const ClientTables tables = TablesFor(program);
    RecordingSink window;
    UnzipThread thread(window.Handle(), tables);
    thread.Start();

    const std::string dataHome = std::getenv("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", "/dev/null/data", 1);  // no trash can be made there
    thread.PostThreadMessage(WM_DELETE_GAME, MakeParam(7, 0), 0);
    const bool answered = window.WaitFor(WM_LOCAL_GAME_ACTION);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    ASSERT_TRUE(answered);
    EXPECT_EQ(window.Messages()[0].wParam, MakeParam(7, LA_DELETED));
    EXPECT_EQ(window.Messages()[0].lParam, 1);
    EXPECT_TRUE(std::filesystem::exists(program / "game/7/index.dat"));
    EXPECT_TRUE(std::filesystem::exists(program / "download/7.zip"));
    std::filesystem::remove_all(program);
}

}  // namespace
