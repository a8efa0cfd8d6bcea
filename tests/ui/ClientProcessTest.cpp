// The client as a process of its own (offscreen) with the tests' content server: killed,
// ended by a signal, or asked by the updater to quit, it loses no state; a download that fails
// by itself is told.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EnvironmentWith.h"
#include "Eventually.h"
#include "FolderContents.h"
#include "SavedCatalogue.h"
#include "ScriptedHttpServer.h"
#include "SmallDisk.h"
#include "TempFolder.h"
#include "ZipWriter.h"
#include "client/core/GameListFiles.h"
#include "client/core/SetInfo.h"
#include "client/core/XmlData.h"
#include "client/ui/MainWindowMessages.h"
#include "platform/QuitChannel.h"
#include "platform/TextEncoding.h"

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
        WriteCatalogue({{1, stateOf1}, {2, stateOf2}}, settings);
    }
    // Games "game ID" in these states, and the settings.
    void WriteCatalogue(const std::map<int, int>& states, const SetInfo& settings,
                        const std::string& sizeText = "20k") const {
        GameMap games;
        for (const auto& [id, state] : states) {
            GameInfo& game = games[std::to_string(id)];
            game.id = std::to_string(id);
            game.name = "game " + game.id;
            game.sizetext = sizeText;
            game.state = state;
        }
        ASSERT_TRUE(SaveGameList(games, m_folder.WideFolder() + L"gamelist.xml"));
        ASSERT_TRUE(XmlData(m_folder.WideFolder()).SaveSet(L"set.xml", settings));
    }

    // Games 1, 2, ... by these names (wide here, GBK in the catalogue), each left downloading, with
    // the settings that resume them at start.
    void WriteDownloadingGames(const std::vector<std::wstring>& names) const {
        GameMap games;
        for (size_t i = 0; i < names.size(); ++i) {
            GameInfo& game = games[std::to_string(i + 1)];
            game.id = std::to_string(i + 1);
            game.name = WideToLocal(names[i]);
            game.sizetext = "80k";
            game.state = GS_DOWNLOADING;
        }
        SetInfo settings;
        settings.autodown = true;
        settings.maxnum = 10;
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
        std::vector<std::string> command = {program};
        if (!m_smallGamesFolder.empty()) command = OnSmallGamesFolder(program);
        std::vector<char*> argv;
        for (std::string& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        const int processor = FirstAllowedProcessor();
        m_pid = fork();
        if (m_pid == 0) {
            if (m_oneProcessor) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(processor, &one);
                if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(124);
            }
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
            // Root writes wherever it likes; the client runs as a user who cannot.
            if (m_programFolderReadOnly && geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
                _exit(125);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        ASSERT_GT(m_pid, 0);
    }

    // The client started in a mount namespace of its own, where the games folder is a small disk
    // (a tmpfs with m_smallGamesFolder's options) that starts with what the games folder held. The
    // test sees it through the client's /proc root while the client runs.
    std::vector<std::string> OnSmallGamesFolder(const std::string& program) const {
        const std::filesystem::path games = m_folder.Path() / "game", seed = m_folder.Path() / "game.seed";
        std::filesystem::create_directories(games);
        std::filesystem::rename(games, seed);
        std::filesystem::create_directory(games);
        return {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                "mount -t tmpfs -o \"$0\" orbelle-small-games \"$1\" && cp -a \"$2/.\" \"$1/\" && exec \"$3\"",
                m_smallGamesFolder, games.string(), seed.string(), program};
    }
    // A file of the games folder as the running client sees it.
    std::filesystem::path SeenByClient(const std::string& relative) const {
        return std::filesystem::path("/proc") / std::to_string(m_pid) / "root" /
               (m_folder.Path() / relative).relative_path();
    }

    std::filesystem::path CommandFile() const { return m_home.Path() / "command"; }
    std::filesystem::path OutputFile() const { return m_home.Path() / "client.out"; }
    // What the client wrote to its standard output so far.
    std::string Output() const {
        std::ifstream in(OutputFile());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The lines of what the client's boxes said so far, without their titles.
    std::vector<std::string> ToldLines() const {
        std::vector<std::string> lines;
        std::istringstream said(Output());
        const std::string title = "msgbox Orbelle: ";
        for (std::string line; std::getline(said, line);)
            lines.push_back(line.starts_with(title) ? line.substr(title.size()) : line);
        return lines;
    }
    // Waits until the client has shown a message box of its own.
    bool WaitForABox() const {
        return WaitFor([&] {
            const std::string said = Output();
            return said.find("msgbox ") != std::string::npos && said.ends_with('\n');
        });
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
    bool m_oneProcessor = false;  // the client runs on one processor, as on a small machine
    std::string m_smallGamesFolder;  // mount options of a small disk for the games folder

  private:
    static int FirstAllowedProcessor() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof allowed, &allowed);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) return cpu;
        return 0;
    }
};

// A game's archive of many small files, as large games are: "index.dat" naming "run.sh", the
// start script, and "data/" with the files.
std::string ManyFilesArchive(int files, const std::string& version) {
    TempFolder temp;
    ZipWriter writer;
    writer.Add("index.dat", "[config]\nfile=run.sh\n").Add(UnixEntry("run.sh", "#!/bin/sh\necho " + version + "\n", 0100755));
    for (int i = 0; i < files; ++i)
        writer.Add("data/" + std::to_string(i % 64) + "/" + std::to_string(i) + ".dat", version + std::to_string(i));
    writer.Write(temp.Path() / "game.zip");
    return temp.Read("game.zip");
}

// Whether anything stands in the games folder that an unpacking left: a mark or leftovers.
bool HasUnpackingLeftovers(const std::filesystem::path& games) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(games, error))
        if (entry.path().filename().string().starts_with(".")) return true;
    return false;
}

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

// Named pipes in place of the catalogue, the download log and the settings, with nobody writing
// to them, are files that cannot be read: the start goes on to the main window, and the catalogue
// is told and kept aside as any unreadable one is.
TEST_F(ClientProcessTest, PipesInPlaceOfItsFilesAreReadAsUnreadableFilesAndTheCatalogueIsKept) {
    for (const char* name : {"gamelist.xml", "DownLog.xml", "set.xml"})
        ASSERT_EQ(mkfifo((m_folder.Path() / name).c_str(), 0600), 0) << name;
    Start();
    const std::string told = "msgbox Orbelle: 游戏列表损坏，另存为 gamelist.xml.bad\n";
    ASSERT_TRUE(WaitFor([&] { return Output().find(told) != std::string::npos; })) << Output();
    EXPECT_TRUE(MainWindowIsUp());
    kill(m_pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(Output(), told);
    EXPECT_TRUE(std::filesystem::is_fifo(m_folder.Path() / "gamelist.xml.bad"));
}

// However the server holds the day's list, and with no picture answering, the main window comes
// within 45 s. A list that trickles in at 2 bytes a second is given up as soon as its pace shows
// that it cannot come within the sync's bound, and the catalogue stays as it was; one whose body
// comes 4 s after its headers, whole then, is waited for and merged.
TEST_F(ClientProcessTest, TheDaysListHoldsTheMainWindowNoLongerThanTheSyncsBound) {
    std::string list = "<gamelist>";
    for (const std::string id : {"5", "6", "7"})
        list += "<game id=\"" + id + "\" name=\"g\" srcname=\"s\"><icopic>ico\\" + id + ".jpg</icopic></game>";
    list += "</gamelist>";
    struct Case {
        const char* label;
        std::function<void(HttpReply&)> shape;
        size_t games;  // in the catalogue afterwards
    } cases[] = {
        {"trickling", [](HttpReply& r) { r.bytesPerSecond = 2; }, 2},
        {"its body 4 s late", [](HttpReply& r) { r.silences = {{0, 4s}}; }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedHttpServer server([&](const HttpRequest& request) {
            if (!request.target.starts_with("/file/cls/")) {
                HttpReply silent;
                silent.silent = true;
                return silent;
            }
            HttpReply reply = HttpReply::Status(200, "OK", list);
            c.shape(reply);
            return reply;
        });
        m_environment = {"ORBELLE_TEST_CONTENT_SERVER=" + server.Url()};
        WriteCatalogue(GS_NONE, GS_PAUSED, SetInfo());
        const auto started = std::chrono::steady_clock::now();
        Start();
        ASSERT_TRUE(WaitFor([&] { return MainWindowIsUp(); }));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 45s);
        kill(m_pid, SIGTERM);
        EXPECT_EQ(WaitForExit(), 0);
        const GameMap saved = SavedGames();
        EXPECT_EQ(saved.size(), c.games);
        EXPECT_EQ(saved.at("2").state, GS_PAUSED);
    }
}

// The server sends the archive in bursts, with a silence after the first one longer than a
// low-speed rule averaged over a few seconds allows and shorter than a minute, as a server pacing
// a slow link does: the download goes on through it, and the game is saved as downloaded.
TEST_F(ClientProcessTest, ADownloadThatStillMovesIsNotCut) {
    const std::string archive = GameArchiveBytes(10000, 1);
    ScriptedHttpServer server([&](const HttpRequest& request) {
        if (request.target != "/download/0/1.zip") return HttpReply::Status(404, "Not Found");
        HttpReply reply = HttpReply::ForFile(request, archive);
        reply.silences = {{4096, 45s}};
        return reply;
    });
    m_environment.push_back("ORBELLE_TEST_CONTENT_SERVER=" + server.Url());
    SetInfo settings;
    settings.autodown = true;
    WriteCatalogue(GS_DOWNLOADING, GS_NONE, settings);
    Start();
    ASSERT_TRUE(WaitFor([&] { return SavedGames()["1"].state == GS_DOWNLOADED; }));
    kill(m_pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(SavedGames()["1"].state, GS_DOWNLOADED);
    EXPECT_TRUE(m_folder.Read("game/1/data/level.bin") == GameLevelBytes(10000, 1));
    const std::vector<HttpRequest> requests = server.Requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const HttpRequest& r) { return r.method == "GET" && r.target == "/download/0/1.zip"; }),
              1)
        << "one transfer, never cut and asked again";
}

// What quits and kills left of unpackings over games on disk is finished at the next start, in the
// background, and nothing of it is left: a downloaded game whose moves a kill cut, part old and
// part new, is unpacked again; games left downloading with their archives whole, over an older
// version (with what its cut unpacking wrote beside it, or without), are unpacked when they
// resume and only then saved as downloaded; a game that is not downloaded loses what an
// unpacking left, and so do the leftovers of earlier removals.
TEST_F(ClientProcessTest, UnpackingsThatWereCutOrKilledAreFinishedAtTheNextStart) {
    const std::string archive = ManyFilesArchive(300, "new");
    ScriptedHttpServer server([&](const HttpRequest& request) { return HttpReply::ForFile(request, archive); });
    m_environment.push_back("ORBELLE_TEST_CONTENT_SERVER=" + server.Url());
    SetInfo settings;
    settings.autodown = true;
    WriteCatalogue({{1, GS_DOWNLOADED}, {2, GS_DOWNLOADING}, {3, GS_DOWNLOADING}, {4, GS_NONE}}, settings);
    for (const std::string id : {"1", "2", "3", "4"}) m_folder.Write("download/" + id + ".zip", archive);
    for (const std::string id : {"1", "2", "3"}) {
        m_folder.Write("game/" + id + "/index.dat", "[config]\nfile=old.sh\n");
        m_folder.Write("game/" + id + "/old.sh", "#!/bin/sh\necho old\n");
        m_folder.Write("game/" + id + "/data/0/0.dat", "old0");
    }
    // Game 1: the moves were killed after the index; game 2: the unpacking was cut before them.
    m_folder.Write("game/1/index.dat", "[config]\nfile=run.sh\n");
    m_folder.Write("game/.1.unpacking/kept/0", "[config]\nfile=old.sh\n");
    m_folder.Write("game/.1.unpacking/new/data/0/0.dat", "new0");
    m_folder.Write("game/.2.unpacking/new/data/0/0.dat", "new0");
    m_folder.Write("game/.4.unpacking/new/data/0/0.dat", "new0");
    m_folder.Write("game/.leftovers/3-77/kept/0", "old");

    Start();
    const std::filesystem::path gamesFolder = m_folder.Path() / "game";
    ASSERT_TRUE(WaitFor([&] {
        const GameMap saved = SavedGames();
        return saved.at("2").state == GS_DOWNLOADED && saved.at("3").state == GS_DOWNLOADED &&
               !HasUnpackingLeftovers(gamesFolder);
    })) << Output();
    kill(m_pid, SIGTERM);
    ASSERT_EQ(WaitForExit(), 0);
    const GameMap saved = SavedGames();
    for (const std::string id : {"1", "2", "3"}) {
        SCOPED_TRACE("game " + id);
        EXPECT_EQ(saved.at(id).state, GS_DOWNLOADED);
        EXPECT_EQ(m_folder.Read("game/" + id + "/index.dat"), "[config]\nfile=run.sh\n");
        EXPECT_EQ(m_folder.Read("game/" + id + "/run.sh"), "#!/bin/sh\necho new\n");
        EXPECT_EQ(m_folder.Read("game/" + id + "/data/0/0.dat"), "new0");
        EXPECT_EQ(m_folder.Read("game/" + id + "/data/43/299.dat"), "new299");
    }
    EXPECT_EQ(saved.at("4").state, GS_NONE);
    EXPECT_FALSE(std::filesystem::exists(gamesFolder / "4"));
}

// A new version whose archive has a folder where the old version has a file, or a link, goes in:
// what stood there gives way like any file the archive brings, the game is saved as downloaded,
// and what the new files replaced is removed afterwards.
TEST_F(ClientProcessTest, ANewVersionGoesInWhereTheOldOneHasAFileOrALinkForItsFolder) {
    const std::string archive = ManyFilesArchive(300, "new");
    ScriptedHttpServer server([&](const HttpRequest& request) { return HttpReply::ForFile(request, archive); });
    m_environment.push_back("ORBELLE_TEST_CONTENT_SERVER=" + server.Url());
    SetInfo settings;
    settings.autodown = true;
    WriteCatalogue({{1, GS_DOWNLOADING}, {2, GS_DOWNLOADING}}, settings);
    for (const std::string id : {"1", "2"}) m_folder.Write("game/" + id + "/index.dat", "[config]\nfile=old.sh\n");
    m_folder.Write("game/1/data", "a file of the old version");
    m_folder.Write("outside/0/0.dat", "not the game's");
    std::filesystem::create_directory_symlink(m_folder.Path() / "outside", m_folder.Path() / "game/2/data");

    Start();
    const std::filesystem::path gamesFolder = m_folder.Path() / "game";
    ASSERT_TRUE(WaitFor([&] {
        const GameMap saved = SavedGames();
        return saved.at("1").state == GS_DOWNLOADED && saved.at("2").state == GS_DOWNLOADED &&
               !HasUnpackingLeftovers(gamesFolder);
    })) << Output();
    kill(m_pid, SIGTERM);
    ASSERT_EQ(WaitForExit(), 0);
    for (const std::string id : {"1", "2"}) {
        SCOPED_TRACE("game " + id);
        EXPECT_EQ(m_folder.Read("game/" + id + "/index.dat"), "[config]\nfile=run.sh\n");
        EXPECT_FALSE(std::filesystem::is_symlink(gamesFolder / id / "data"));
        EXPECT_EQ(m_folder.Read("game/" + id + "/data/0/0.dat"), "new0");
        EXPECT_EQ(m_folder.Read("game/" + id + "/data/43/299.dat"), "new299");
    }
    EXPECT_EQ(FolderContents(m_folder.Path() / "outside"),
              (std::map<std::string, std::string>{{"0", "(folder)"}, {"0/0.dat", "not the game's"}}));
}

// The sentence of the failure box for a game whose folder stands where its new version has a file.
std::string FolderInTheWaySentence(const std::string& id, const std::string& folder) {
    return "游戏《game " + id + "》的新版本无法安装：“game/" + id + "/" + folder +
           "”是文件夹，新版本在此处是文件，请移走它后重新下载！";
}

// A new version cannot go in where a folder of the game's own stands in place of one of its files:
// the download, or the start's finishing of an unpacking, is refused, the box names the game and
// the folder, and nothing in it is touched. The archive stays for the next try.
TEST_F(ClientProcessTest, ANewVersionThatAFolderOfTheGameKeepsOutIsToldWithThatFolder) {
    const std::string archive = ManyFilesArchive(30, "new");
    ScriptedHttpServer server([&](const HttpRequest& request) { return HttpReply::ForFile(request, archive); });
    m_environment.push_back("ORBELLE_TEST_CONTENT_SERVER=" + server.Url());
    SetInfo settings;
    settings.autodown = true;
    // Game 1 is downloaded anew; game 3's last unpacking did not finish and is taken up at start.
    WriteCatalogue({{1, GS_DOWNLOADING}, {3, GS_DOWNLOADED}}, settings);
    for (const std::string id : {"1", "3"}) {
        m_folder.Write("game/" + id + "/index.dat", "[config]\nfile=old.sh\n");
        m_folder.Write("game/" + id + "/run.sh/save.dat", "the player's own");
    }
    m_folder.Write("download/3.zip", archive);
    std::filesystem::create_directories(m_folder.Path() / "game/.3.unpacking");

    Start();
    const std::vector<std::string> told = {FolderInTheWaySentence("1", "run.sh"), FolderInTheWaySentence("3", "run.sh")};
    // Told together, or in two boxes when a loaded machine keeps them apart; each once.
    ASSERT_TRUE(WaitFor([&] { return ToldLines().size() >= told.size(); })) << Output();
    std::vector<std::string> lines = ToldLines();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, told) << Output();
    ASSERT_TRUE(WaitFor([&] { return SavedGames().at("1").state == GS_NONE; }));
    kill(m_pid, SIGTERM);
    ASSERT_EQ(WaitForExit(), 0);
    EXPECT_EQ(SavedGames().at("3").state, GS_DOWNLOADED);
    for (const std::string id : {"1", "3"}) {
        SCOPED_TRACE("game " + id);
        EXPECT_EQ(m_folder.Read("download/" + id + ".zip"), archive);
        EXPECT_EQ(FolderContents(m_folder.Path() / "game" / id),
                  (std::map<std::string, std::string>{{"index.dat", "[config]\nfile=old.sh\n"},
                                                      {"run.sh", "(folder)"},
                                                      {"run.sh/save.dat", "the player's own"}}));
    }
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.Path() / "game/.3.unpacking")) << "still to finish";
}

// An unpacking that runs out of room is told as the disk's box, naming the game: a download, the
// start's finishing (once, at start), and a run that unpacks again. The game's old files stay.
TEST_F(ClientProcessTest, AnUnpackingShortOfRoomIsToldAsTheDisksBoxNamingTheGame) {
    if (!RunOnSmallDisk(m_home.Path() / "probe", "size=4k", [] { return 0; }))
        GTEST_SKIP() << "no mount namespace of the test's own here";
    const std::string archive = ManyFilesArchive(300, "new");
    ScriptedHttpServer server([&](const HttpRequest& request) { return HttpReply::ForFile(request, archive); });
    m_environment.push_back("ORBELLE_TEST_CONTENT_SERVER=" + server.Url());
    SetInfo settings;
    settings.autodown = true;
    WriteCatalogue({{1, GS_DOWNLOADING}, {2, GS_DOWNLOADED}}, settings);
    m_folder.Write("download/2.zip", archive);
    m_folder.Write("game/2/index.dat", "[config]\nfile=old.sh\n");
    m_folder.Write("game/2/old.sh", "#!/bin/sh\necho old\n");
    std::filesystem::create_directories(m_folder.Path() / "game/.2.unpacking");
    // A page a file: the old version fits, three hundred new files do not.
    m_smallGamesFolder = "size=64k";

    Start();
    // Both at start: told together, or apart when a loaded machine keeps them apart; each once.
    const auto named = [&](const std::string& id) {
        size_t count = 0;
        for (const std::string& line : ToldLines())
            if (line.find("《game " + id + "》") != std::string::npos) ++count;
        return count;
    };
    ASSERT_TRUE(WaitFor([&] { return named("1") == 1 && named("2") == 1; })) << Output();
    for (const std::string& line : ToldLines()) {
        EXPECT_TRUE(line.ends_with("：磁盘空间不足，请清理磁盘！")) << line;
    }
    ASSERT_TRUE(WaitFor([&] { return SavedGames().at("1").state == GS_NONE; }));
    const size_t toldAtStart = ToldLines().size();

    // Once that is answered, "打开游戏" unpacks game 2 again, and is told so at once.
    Ask("answer");
    ASSERT_TRUE(WaitFor([&] { return !std::filesystem::exists(CommandFile()); }));
    Ask("run-2");
    ASSERT_TRUE(WaitFor([&] { return ToldLines().size() == toldAtStart + 1; })) << Output();
    EXPECT_EQ(ToldLines().back(), "游戏《game 2》：磁盘空间不足，请清理磁盘！");
    std::ifstream old(SeenByClient("game/2/old.sh"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "#!/bin/sh\necho old\n");
    EXPECT_TRUE(std::filesystem::is_directory(SeenByClient("game/.2.unpacking"))) << "still to finish";
    EXPECT_FALSE(std::filesystem::exists(SeenByClient("game/1"))) << "nothing of the failed download";

    kill(m_pid, SIGTERM);
    ASSERT_EQ(WaitForExit(), 0);
    EXPECT_EQ(SavedGames().at("2").state, GS_DOWNLOADED);
    EXPECT_EQ(m_folder.Read("download/1.zip"), archive) << "kept for the next try";
}

// Archives of about 64 KB, as the scripted servers below hold them.
std::string ArchiveOf(const HttpRequest& request) {
    const std::string prefix = "/download/0/";
    if (!request.target.starts_with(prefix)) return {};
    return GameArchiveBytes(64 << 10,
                            static_cast<std::uint32_t>(std::atoi(request.target.c_str() + prefix.size())));
}

// What a transfer under way has had before its server goes away.
constexpr size_t kBytesBeforeTheServerGoes = 4096;

// Every way a server fails all downloads at once: each gives the user one box that names every
// game, and every game can be started again.
struct ServerFailure {
    const char* name;
    // The answer to an archive's request; none for a port that refuses.
    std::function<HttpReply(const HttpRequest& request)> reply;
    bool goesAwayMidTransfer = false;
};

void PrintTo(const ServerFailure& row, std::ostream* out) {
    *out << row.name;
}

class FailedDownloadsTest : public ClientProcessTest, public ::testing::WithParamInterface<ServerFailure> {};

TEST_P(FailedDownloadsTest, DownloadsThatFailTogetherAreToldInOneBoxNamingThem) {
    const ServerFailure& row = GetParam();
    std::unique_ptr<ScriptedHttpServer> server;
    if (row.reply) {
        server = std::make_unique<ScriptedHttpServer>([&](const HttpRequest& request) {
            if (ArchiveOf(request).empty()) return HttpReply::Status(404, "Not Found");
            return row.reply(request);
        });
        m_environment.push_back("ORBELLE_TEST_CONTENT_SERVER=" + server->Url());
    } else {
        const std::string closedPort =
            ScriptedHttpServer([](const HttpRequest&) { return HttpReply(); }).Url();
        m_environment.push_back("ORBELLE_TEST_CONTENT_SERVER=" + closedPort);
    }
    WriteDownloadingGames({L"星际矿工", L"深海探险", L"农场物语"});
    Start();
    if (row.goesAwayMidTransfer) {
        ASSERT_TRUE(server->WaitForBodyBytes(3 * kBytesBeforeTheServerGoes));
        server.reset();
    }
    ASSERT_TRUE(WaitForABox());
    ASSERT_TRUE(WaitFor([&] {
        const GameMap saved = SavedGames();
        return std::all_of(saved.begin(), saved.end(),
                           [](const auto& game) { return game.second.state == GS_NONE; });
    }));
    kill(m_pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(Output(),
              "msgbox Orbelle: 游戏《星际矿工》、《深海探险》、《农场物语》下载失败，请稍后重新下载！\n");
    if (row.goesAwayMidTransfer)
        for (const char* id : {"1", "2", "3"}) {
            std::error_code error;
            EXPECT_EQ(
                std::filesystem::file_size(m_folder.Path() / "download" / (std::string(id) + ".zip"), error),
                kBytesBeforeTheServerGoes)
                << "the part of game " << id << " is kept for the next try";
        }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, FailedDownloadsTest,
    ::testing::Values(
        ServerFailure{"ThePortRefusesAtTheStartsResume", nullptr},
        ServerFailure{"EveryAnswerIsAnErrorPage",
                      [](const HttpRequest&) {
                          return HttpReply::Status(503, "Service Unavailable", "<html>later</html>");
                      }},
        ServerFailure{"TheServerHangs",
                      [](const HttpRequest&) {
                          HttpReply silent;
                          silent.silent = true;
                          return silent;
                      }},
        ServerFailure{"TheServerGoesAwayMidTransfer",
                      [](const HttpRequest& request) {
                          HttpReply reply = HttpReply::ForFile(request, ArchiveOf(request));
                          reply.stallAfter = kBytesBeforeTheServerGoes;
                          return reply;
                      },
                      true}),
    [](const auto& row) { return std::string(row.param.name); });

// Of two downloads under way, the user stops one; then the server goes away. Only the download
// that failed by itself is told.
TEST_F(ClientProcessTest, ACancelledDownloadIsNotToldAndOneThatFailsAfterIt) {
    auto server = std::make_unique<ScriptedHttpServer>([](const HttpRequest& request) {
        if (ArchiveOf(request).empty()) return HttpReply::Status(404, "Not Found");
        HttpReply reply = HttpReply::ForFile(request, ArchiveOf(request));
        reply.stallAfter = kBytesBeforeTheServerGoes;
        return reply;
    });
    m_environment.push_back("ORBELLE_TEST_CONTENT_SERVER=" + server->Url());
    WriteDownloadingGames({L"星际矿工", L"深海探险"});
    Start();
    ASSERT_TRUE(server->WaitForBodyBytes(2 * kBytesBeforeTheServerGoes));
    Ask("cancel-1");
    ASSERT_TRUE(WaitFor([&] { return SavedGames()["1"].state == GS_NONE; }));
    server.reset();
    ASSERT_TRUE(WaitForABox());
    ASSERT_TRUE(WaitFor([&] { return SavedGames()["2"].state == GS_NONE; }));
    kill(m_pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(Output(), "msgbox Orbelle: 游戏《深海探险》下载失败，请稍后重新下载！\n");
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
    std::map<int, int> states;
    for (int id = 1; id <= kGames; ++id) states[id] = GS_DOWNLOADING;
    WriteCatalogue(states, settings, "4M");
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
    EXPECT_EQ(Output(), "") << "the downloads the quit stopped did not fail";
}

// Four large archives are being unpacked on one processor when the client is asked to quit. The
// unpackings share one grace and are then all cut at once, and nothing on the way out removes what
// they wrote, so the client ends well before the updater's hand-over would kill it, with its
// states saved: a game whose files are not all in stays downloading, its archive whole, and what
// its unpacking wrote stays beside it for the next start.
TEST_P(ClientQuitTest, EndsSoonWhileLargeArchivesAreUnpackedOnOneProcessor) {
    constexpr int kGames = 4;
    static const std::string archive = ManyFilesArchive(12000, "new");
    ScriptedHttpServer server([&](const HttpRequest& request) { return HttpReply::ForFile(request, archive); });
    m_environment.push_back("ORBELLE_TEST_CONTENT_SERVER=" + server.Url());
    SetInfo settings = QuittingSettings();
    settings.autodown = true;
    std::map<int, int> states;
    for (int id = 1; id <= kGames; ++id) {
        states[id] = GS_DOWNLOADING;
        m_folder.Write("download/" + std::to_string(id) + ".zip", archive);
    }
    WriteCatalogue(states, settings, "2M");
    m_oneProcessor = true;
    Start();
    const auto staged = [&](int id) {
        return m_folder.Path() / "game" / ("." + std::to_string(id) + ".unpacking") / "new" / "data";
    };
    ASSERT_TRUE(WaitFor([&] {
        for (int id = 1; id <= kGames; ++id)
            if (!std::filesystem::exists(staged(id))) return false;
        return true;
    }));
    const auto asked = std::chrono::steady_clock::now();
    Quit();
    ASSERT_EQ(WaitForExit(), 0);
    // The updater ends a client that is still there 12.5 s after its request, skipping the save.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 12s);

    const GameMap saved = SavedGames();
    for (int id = 1; id <= kGames; ++id) {
        const std::string key = std::to_string(id);
        SCOPED_TRACE("game " + key);
        EXPECT_EQ(m_folder.Read("download/" + key + ".zip"), archive);
        if (saved.at(key).state == GS_DOWNLOADED) {
            EXPECT_EQ(m_folder.Read("game/" + key + "/data/31/11999.dat"), "new11999");
            continue;
        }
        EXPECT_EQ(saved.at(key).state, GS_DOWNLOADING);
        EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "game" / key));
        EXPECT_TRUE(std::filesystem::exists(staged(id)) && !std::filesystem::is_empty(staged(id)));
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
