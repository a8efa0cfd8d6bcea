// The client as a program: one instance at a time, no start without its skin library, and
// one save of the games' states when it ends. Each test runs a copy of the client in a
// program folder of its own; the copy answers its start-up boxes and prints them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

#include <QProcess>

#include "ClientSkinFixture.h"
#include "Eventually.h"
#include "GuiTest.h"
#include "TempFolder.h"
#include "TestContentServer.h"
#include "platform/ClientQuitMessage.h"
#include "platform/QuitChannel.h"
#include "platform/SingleInstanceLock.h"

namespace {

constexpr int kDeadlineMs = 120000;  // a deadline only: the client starts and ends in seconds

// Names of the files that were written whole (closed after writing, or renamed into place)
// in one folder, as inotify reports them.
class FolderWrites {
  public:
    explicit FolderWrites(const std::filesystem::path& folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(m_fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~FolderWrites() { close(m_fd); }
    FolderWrites(const FolderWrites&) = delete;
    FolderWrites& operator=(const FolderWrites&) = delete;

    // The names reported since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) names.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

  private:
    int m_fd;
};

class ClientStartTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { GuiTest::EnsureApplication(); }

    void SetUp() override {
        ClientSkinFixture::UseRuntimeFolder(m_runtime.Path());
        std::error_code error;
        std::filesystem::create_hard_link(ORBELLE_CLIENT_UNDER_TEST, Client(), error);
        if (error) std::filesystem::copy_file(ORBELLE_CLIENT_UNDER_TEST, Client());
    }

    std::filesystem::path Folder() const { return m_folder.Path(); }
    std::filesystem::path Client() const { return Folder() / "Tavrin_Client"; }
    void AddSkinLibrary() const { std::filesystem::copy_file(ORBELLE_SKIN_LIBRARY, Folder() / "dll_skin.dll"); }

    void Start() {
        m_client.setProgram(QString::fromStdString(Client().string()));
        m_client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_client.start();
        ASSERT_TRUE(m_client.waitForStarted(kDeadlineMs));
    }
    // Waits for the end; returns its exit code, -1 when it did not end or crashed.
    int Finish() {
        if (!m_client.waitForFinished(kDeadlineMs) || m_client.exitStatus() != QProcess::NormalExit) {
            m_client.kill();
            m_client.waitForFinished();
            return -1;
        }
        m_output += m_client.readAllStandardOutput().toStdString();
        return m_client.exitCode();
    }
    int Run() {
        Start();
        return Finish();
    }
    const std::string& Output() const { return m_output; }

    TempFolder m_runtime;
    TempFolder m_folder;
    QProcess m_client;
    std::string m_output;
};

TEST_F(ClientStartTest, ASecondInstanceShowsThatTheClientRunsAndEndsWithOne) {
    AddSkinLibrary();
    SingleInstanceLock running(L"Orbelle");
    ASSERT_EQ(running.Acquire(), SingleInstanceLock::Result::Acquired);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Output(), "box Orbelle: 该程序正在运行！\n");
    // It stopped before the program folder: nothing was made there.
    for (const char* made : {"ico", "pic", "download", "game", "gamelist.xml", "set.xml"})
        EXPECT_FALSE(std::filesystem::exists(Folder() / made)) << made;
    EXPECT_TRUE(running.IsHeld());
}

TEST_F(ClientStartTest, WithoutItsSkinLibraryItShowsThatAndWritesNothing) {
    const std::string catalogue =
        "<?xml version=\"1.0\"?>\n<gamelist><game id=\"7\" laststate=\"3\"/></gamelist>\n";
    m_folder.Write("gamelist.xml", catalogue);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Output(), "box Orbelle: 加载皮肤文件失败\n");
    EXPECT_EQ(m_folder.Read("gamelist.xml"), catalogue);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "DownLog.xml"));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "set.xml"));
    // The instance is free again.
    SingleInstanceLock next(L"Orbelle");
    EXPECT_EQ(next.Acquire(), SingleInstanceLock::Result::Acquired);
}

// The whole start: splash with the real loader, the main window; the updater's quit request
// ends it, and the states reach "gamelist.xml" once, with the download log beside it.
TEST_F(ClientStartTest, TheStatesAreSavedOnceWhenTheClientEnds) {
    AddSkinLibrary();
    std::filesystem::copy_file(TestContentServer::Root().parent_path() / "starting-gamelist.xml",
                               Folder() / "gamelist.xml");
    FolderWrites writes(Folder());
    Start();
    // The main window listens for the updater once it is open.
    bool asked = false;
    Eventually::Holds(
        [&] {
            writes.Take();  // the loader's writes, while it starts, are not the end's
            asked = QuitChannel::PostToWindow(L"Orbelle", WM_CLIENT_QUIT);
            return asked || m_client.state() != QProcess::Running;
        },
        std::chrono::milliseconds(kDeadlineMs));
    ASSERT_TRUE(asked) << "the main window never listened";
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(Output(), "");  // no box
    const std::vector<std::string> afterQuit = writes.Take();
    EXPECT_EQ(std::count(afterQuit.begin(), afterQuit.end(), "gamelist.xml"), 1);
    EXPECT_EQ(std::count(afterQuit.begin(), afterQuit.end(), "DownLog.xml"), 1);
    EXPECT_NE(m_folder.Read("gamelist.xml").find("<gamelist"), std::string::npos);
}

}  // namespace
