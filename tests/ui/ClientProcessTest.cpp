// The client as a process of its own (offscreen) with the tests' content server: killed,
// ended by a signal, or asked by the updater to quit, it loses no state.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EnvironmentWith.h"
#include "Eventually.h"
#include "SavedCatalogue.h"
#include "ScriptedHttpServer.h"
#include "TempFolder.h"
#include "ZipWriter.h"
#include "client/core/GameListFiles.h"
#include "client/core/SetInfo.h"
#include "client/core/XmlData.h"
#include "client/ui/MainWindowMessages.h"
#include "platform/QuitChannel.h"

namespace {

using namespace std::chrono_literals;

// Only guards against a hang.
constexpr auto kDeadline = 120s;

bool WaitFor(const std::function<bool()>& done) {
    return Eventually::Holds(done, kDeadline);
}

// A program folder with the client in it (as the program folder is the executable's), the
// skin library, a catalogue and settings; and the user folders the client runs with.
class ClientProcessTest : public ::testing::Test {
  public:
    pid_t Pid() const { return m_pid; }
    const std::filesystem::path& RuntimeFolder() const { return m_runtime.Path(); }
    // The way out that the tray's "退出" or the close button takes, asked of the running client.
    void Ask(const std::string& command) const { std::ofstream(CommandFile()) << command; }

  protected:
    void SetUp() override {
        const std::filesystem::path client = ORBELLE_CLIENT_UNDER_TEST;
        std::error_code error;
        std::filesystem::create_hard_link(client, m_folder.Path() / "Tavrin_Client", error);
        if (error) std::filesystem::copy_file(client, m_folder.Path() / "Tavrin_Client");
        std::filesystem::copy_file(ORBELLE_SKIN_LIBRARY, m_folder.Path() / "dll_skin.dll");
        std::filesystem::permissions(m_runtime.Path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
    }

    void TearDown() override {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // The demo games 1 and 2, which the content server holds archives of.
    void WriteCatalogue(int stateOf1, int stateOf2, const SetInfo& settings) const {
        GameMap games;
        for (const auto& [id, state] : {std::pair{"1", stateOf1}, std::pair{"2", stateOf2}}) {
            GameInfo& game = games[id];
            game.id = id;
            game.name = std::string("game ") + id;
            game.sizetext = "20k";
            game.state = state;
        }
        ASSERT_TRUE(SaveGameList(games, m_folder.WideFolder() + L"gamelist.xml"));
        ASSERT_TRUE(XmlData(m_folder.WideFolder()).SaveSet(L"set.xml", settings));
    }

    void Start() {
        const auto home = m_home.Path().string();
        std::vector<std::string> own = {"XDG_RUNTIME_DIR=" + m_runtime.Path().string(),
                                        "HOME=" + home,
                                        "XDG_CONFIG_HOME=" + home + "/config",
                                        "XDG_DATA_HOME=" + home + "/data",
                                        "ASAN_OPTIONS=detect_leaks=0",
                                        "ORBELLE_TEST_COMMAND_FILE=" + CommandFile().string()};
        own.insert(own.end(), m_environment.begin(), m_environment.end());
        std::vector<std::string> variables = EnvironmentWith(std::move(own));
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        const std::string program = (m_folder.Path() / "Tavrin_Client").string();
        const std::string output = OutputFile().string();
        if (m_programFolderReadOnly) MakeProgramFolderReadOnly();
        m_pid = fork();
        if (m_pid == 0) {
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
            // Root writes wherever it likes; the client runs as a user who cannot.
            if (m_programFolderReadOnly && geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
                _exit(125);
            char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
        ASSERT_GT(m_pid, 0);
    }

    std::filesystem::path CommandFile() const { return m_home.Path() / "command"; }
    std::filesystem::path OutputFile() const { return m_home.Path() / "client.out"; }
    // What the client wrote to its standard output so far.
    std::string Output() const {
        std::ifstream in(OutputFile());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The program folder can be read and its files run, but nothing in it can be made, renamed
    // or removed. Root is kept out by running the client as nobody, whose home and runtime
    // folder these are.
    void MakeProgramFolderReadOnly() const {
        using std::filesystem::perms;
        if (geteuid() == 0) {
            for (const TempFolder* folder : {&m_runtime, &m_home})
                for (const auto& entry : std::filesystem::recursive_directory_iterator(folder->Path()))
                    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(chown(m_runtime.Path().c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(chown(m_home.Path().c_str(), kNobody, kNobody), 0);
            std::filesystem::permissions(m_folder.Path(), perms::owner_all | perms::group_read | perms::group_exec |
                                                              perms::others_read | perms::others_exec);
        } else {
            std::filesystem::permissions(m_folder.Path(), perms::owner_read | perms::owner_exec);
        }
    }

    static constexpr uid_t kNobody = 65534;

    // The exit status once the client has ended; nothing when it did not end in time.
    std::optional<int> WaitForExit() {
        int status = 0;
        const bool ended = WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; });
        if (!ended) return std::nullopt;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The main window listens for the updater once it is up.
    bool MainWindowIsUp() const {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_runtime.Path(), error))
            if (entry.is_socket()) return true;
        return false;
    }

    GameMap SavedGames() const { return SavedCatalogue(m_folder.WideFolder()); }

    TempFolder m_folder;
    TempFolder m_runtime;
    TempFolder m_home;
    pid_t m_pid = -1;
    std::vector<std::string> m_environment;  // beside the folders the client runs with
    bool m_programFolderReadOnly = false;
};

TEST_F(ClientProcessTest, AGameDownloadedAtStartIsLocalWithItsDateAfterAKill) {
    SetInfo settings;
    settings.autodown = true;
    WriteCatalogue(GS_DOWNLOADING, GS_NONE, settings);
    Start();
    ASSERT_TRUE(WaitFor([&] { return !SavedGames()["1"].dawndate.empty(); }));
    kill(m_pid, SIGKILL);
    ASSERT_EQ(WaitForExit(), 128 + SIGKILL);
    const std::string date = SavedGames()["1"].dawndate;
    EXPECT_EQ(SavedGames()["1"].state, GS_DOWNLOADED);

    // The next start reads the game as local with its date, and its own exit keeps both.
    // (The killed client left its socket behind; the new one makes it anew.)
    for (const auto& entry : std::filesystem::directory_iterator(m_runtime.Path()))
        if (entry.is_socket()) std::filesystem::remove(entry.path());
    Start();
    ASSERT_TRUE(WaitFor([&] { return MainWindowIsUp(); }));
    kill(m_pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
    const GameInfo game = SavedGames()["1"];
    EXPECT_EQ(game.state, GS_DOWNLOADED);
    EXPECT_EQ(game.dawndate, date);
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / "game/1"));
}

// Termination signals keep coming after the first one has ended the window, through the exit
// save and the end of the process: the client still ends its regular way, with its states
// saved and its quit channel gone.
TEST_F(ClientProcessTest, SignalsThatKeepComingCannotCutTheEndShort) {
    SetInfo settings;
    WriteCatalogue(GS_PAUSED, GS_NONE, settings);
    Start();
    ASSERT_TRUE(WaitFor([&] { return MainWindowIsUp(); }));
    int status = 0;
    ASSERT_TRUE(WaitFor([&] {
        kill(m_pid, SIGTERM);
        return waitpid(m_pid, &status, WNOHANG) == m_pid;
    }));
    m_pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_FALSE(MainWindowIsUp()) << "the quit channel's socket is left behind";
    EXPECT_EQ(SavedGames()["1"].state, GS_PAUSED);
}

// An unreadable catalogue in a program folder the client cannot write cannot be set aside: it
// stands as it was, and the user is told so once, at start.
TEST_F(ClientProcessTest, AnUnreadableCatalogueThatCannotBeSetAsideIsToldAtStart) {
    const std::string broken = "<gamelist><game id=\"1\" name=\"broken";
    m_folder.Write("gamelist.xml", broken);
    m_programFolderReadOnly = true;
    Start();
    const std::string told = "msgbox Orbelle: 游戏列表损坏，且无法另存，请检查程序目录的权限！\n";
    ASSERT_TRUE(WaitFor([&] { return Output().find(told) != std::string::npos; })) << Output();
    kill(m_pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(Output(), told);
    EXPECT_EQ(m_folder.Read("gamelist.xml"), broken);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "gamelist.xml.bad"));
}

// The day's list trickles in at 2 bytes a second and no picture answers: the start gives the list
// up as soon as its pace shows that it cannot come within the sync's bound, and the main window
// comes well within 45 s, over the catalogue of before.
TEST_F(ClientProcessTest, ATricklingDaysListHoldsTheMainWindowNoLongerThanTheSyncsBound) {
    std::string list = "<gamelist>";
    for (const std::string id : {"5", "6", "7"})
        list += "<game id=\"" + id + "\" name=\"g\" srcname=\"s\"><icopic>ico\\" + id + ".jpg</icopic></game>";
    list += "</gamelist>";
    ScriptedHttpServer server([&](const HttpRequest& request) {
        if (!request.target.starts_with("/file/cls/")) {
            HttpReply silent;
            silent.silent = true;
            return silent;
        }
        HttpReply reply = HttpReply::Status(200, "OK", list);
        reply.bytesPerSecond = 2;
        return reply;
    });
    m_environment.push_back("ORBELLE_TEST_CONTENT_SERVER=" + server.Url());
    WriteCatalogue(GS_NONE, GS_PAUSED, SetInfo());
    const auto started = std::chrono::steady_clock::now();
    Start();
    ASSERT_TRUE(WaitFor([&] { return MainWindowIsUp(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 45s);
    kill(m_pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
    const GameMap saved = SavedGames();
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.at("2").state, GS_PAUSED);
}

// Every way out of the client: the signals a terminal or a session sends, the updater's quit
// request, the tray's "退出" and the close button (which ends the client here, offscreen without
// a tray, as the settings ask).
struct QuitRoad {
    const char* name;
    std::function<void(const ClientProcessTest& test)> quit;
};

void PrintTo(const QuitRoad& road, std::ostream* out) {
    *out << road.name;
}

class ClientQuitTest : public ClientProcessTest, public ::testing::WithParamInterface<QuitRoad> {
  protected:
    void Quit() const { GetParam().quit(*this); }
    // The client quits the way it asks; not closing to the tray, so the close button ends it.
    static SetInfo QuittingSettings() {
        SetInfo settings;
        settings.exit = false;
        return settings;
    }
};

// One download at most: at start game 2 is refused, and its box waits for an answer that
// never comes. The refusal reaches the file while the box is open; each way out ends it.
TEST_P(ClientQuitTest, EndsTheClientWithARefusalBoxOpen) {
    SetInfo settings = QuittingSettings();
    settings.maxnum = 1;
    WriteCatalogue(GS_PAUSED, GS_PAUSED, settings);
    Start();
    ASSERT_TRUE(WaitFor([&] { return SavedGames()["2"].state == GS_NONE; }));
    Quit();
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(SavedGames()["1"].state, GS_PAUSED);
    EXPECT_EQ(SavedGames()["2"].state, GS_NONE);
}

// Eight games left downloading resume at start from a server of the test's own. The client is
// asked to quit the moment the first archive is whole, while it is unpacked and the others still
// arrive or are unpacked too. However it quits, every game whose archive was unpacked is saved as
// downloaded with its date, and every other one as downloading, so that it resumes; none as
// connecting, and nothing half unpacked.
TEST_P(ClientQuitTest, KeepsEveryDownloadThatFinishesWhileItQuits) {
    constexpr int kGames = 8;
    constexpr size_t kLevelBytes = 4 << 20;
    std::map<std::string, std::string> archives;
    for (int id = 1; id <= kGames; ++id)
        archives["/download/0/" + std::to_string(id) + ".zip"] = GameArchiveBytes(kLevelBytes, id);
    ScriptedHttpServer server([&](const HttpRequest& request) {
        const auto archive = archives.find(request.target);
        if (archive == archives.end()) return HttpReply::Status(404, "Not Found");
        return HttpReply::ForFile(request, archive->second);
    });
    m_environment.push_back("ORBELLE_TEST_CONTENT_SERVER=" + server.Url());
    SetInfo settings = QuittingSettings();
    settings.autodown = true;
    settings.maxnum = 10;
    GameMap games;
    for (int id = 1; id <= kGames; ++id) {
        GameInfo& game = games[std::to_string(id)];
        game.id = std::to_string(id);
        game.name = "game " + game.id;
        game.sizetext = "4M";
        game.state = GS_DOWNLOADING;
    }
    ASSERT_TRUE(SaveGameList(games, m_folder.WideFolder() + L"gamelist.xml"));
    ASSERT_TRUE(XmlData(m_folder.WideFolder()).SaveSet(L"set.xml", settings));
    Start();
    const std::filesystem::path firstArchive = m_folder.Path() / "download/1.zip";
    ASSERT_TRUE(WaitFor([&] {
        std::error_code error;
        return std::filesystem::file_size(firstArchive, error) == archives.at("/download/0/1.zip").size();
    }));
    Quit();
    ASSERT_EQ(WaitForExit(), 0);

    const GameMap saved = SavedGames();
    for (int id = 1; id <= kGames; ++id) {
        const std::string key = std::to_string(id);
        SCOPED_TRACE("game " + key);
        const std::filesystem::path level = m_folder.Path() / "game" / key / "data/level.bin";
        const GameInfo& game = saved.at(key);
        if (id == 1 || game.state == GS_DOWNLOADED) {
            EXPECT_EQ(game.state, GS_DOWNLOADED);
            EXPECT_FALSE(game.dawndate.empty());
            std::error_code error;
            EXPECT_EQ(std::filesystem::file_size(level, error), kLevelBytes);
        } else {
            EXPECT_EQ(game.state, GS_DOWNLOADING);
            EXPECT_FALSE(std::filesystem::exists(level));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ClientQuitTest,
    ::testing::Values(
        QuitRoad{"SIGTERM", [](const ClientProcessTest& test) { kill(test.Pid(), SIGTERM); }},
        QuitRoad{"SIGINT", [](const ClientProcessTest& test) { kill(test.Pid(), SIGINT); }},
        QuitRoad{"SIGHUP", [](const ClientProcessTest& test) { kill(test.Pid(), SIGHUP); }},
        QuitRoad{"UpdatersQuitRequest",
                 [](const ClientProcessTest& test) {
                     setenv("XDG_RUNTIME_DIR", test.RuntimeFolder().c_str(), 1);
                     EXPECT_TRUE(QuitChannel::PostToWindow(L"Orbelle", WM_CLIENT_QUIT));
                 }},
        QuitRoad{"TrayExit", [](const ClientProcessTest& test) { test.Ask("tray-exit"); }},
        QuitRoad{"CloseButton", [](const ClientProcessTest& test) { test.Ask("close"); }}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
