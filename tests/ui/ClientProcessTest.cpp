// The client as a process of its own (offscreen) with the tests' content server: killed,
// ended by a signal, or asked by the updater to quit, it loses no state.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Eventually.h"
#include "SavedCatalogue.h"
#include "TempFolder.h"
#include "client/core/GameListFiles.h"
#include "client/core/SetInfo.h"
#include "client/core/XmlData.h"
#include "client/ui/MainWindowMessages.h"
#include "platform/QuitChannel.h"

extern char** environ;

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
        std::vector<std::string> variables = {"XDG_RUNTIME_DIR=" + m_runtime.Path().string(), "HOME=" + home,
                                              "XDG_CONFIG_HOME=" + home + "/config",
                                              "XDG_DATA_HOME=" + home + "/data",
                                              "ASAN_OPTIONS=detect_leaks=0"};
        const size_t own = variables.size();
        for (char** variable = environ; *variable; ++variable) {
            const std::string_view inherited(*variable);
            const auto sameName = [&](const std::string& set) {
                return inherited.substr(0, inherited.find('=') + 1) == set.substr(0, set.find('=') + 1);
            };
            if (std::none_of(variables.begin(), variables.begin() + own, sameName))
                variables.emplace_back(inherited);
        }
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        const std::string program = (m_folder.Path() / "Tavrin_Client").string();
        m_pid = fork();
        if (m_pid == 0) {
            char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
        ASSERT_GT(m_pid, 0);
    }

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

// One download at most: at start game 2 is refused, and its box waits for an answer that
// never comes. The refusal reaches the file while the box is open; each way out ends it.
struct QuitRoad {
    const char* name;
    std::function<void(pid_t client, const std::filesystem::path& runtimeFolder)> quit;
};

void PrintTo(const QuitRoad& road, std::ostream* out) {
    *out << road.name;
}

class ClientQuitTest : public ClientProcessTest, public ::testing::WithParamInterface<QuitRoad> {};

TEST_P(ClientQuitTest, EndsTheClientWithARefusalBoxOpen) {
    SetInfo settings;
    settings.maxnum = 1;
    WriteCatalogue(GS_PAUSED, GS_PAUSED, settings);
    Start();
    ASSERT_TRUE(WaitFor([&] { return SavedGames()["2"].state == GS_NONE; }));
    GetParam().quit(m_pid, m_runtime.Path());
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(SavedGames()["1"].state, GS_PAUSED);
    EXPECT_EQ(SavedGames()["2"].state, GS_NONE);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ClientQuitTest,
    ::testing::Values(QuitRoad{"SIGTERM",
                               [](pid_t client, const std::filesystem::path&) { kill(client, SIGTERM); }},
                      QuitRoad{"UpdatersQuitRequest",
                               [](pid_t, const std::filesystem::path& runtimeFolder) {
                                   setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
                                   EXPECT_TRUE(QuitChannel::PostToWindow(L"Orbelle", WM_CLIENT_QUIT));
                               }}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
