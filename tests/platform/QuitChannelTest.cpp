/*
 * Tests the local-socket channel through which a title is used to ask a window to quit. A
 * QuitChannelListener listens on a socket named after the title in the runtime folder and posts
 * the quit number to its window's handle. QuitChannel::PostToWindow connects by title and sends
 * the number. Each test owns a QCoreApplication and a RecordingSink window, and pumps Qt events
 * while waiting for the listener to act. The cases cover dropped numbers, socket permissions, one
 * listener per title, replacement of a stale socket file, and titles that must map to names inside
 * the runtime folder.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalSocket>

#include "Eventually.h"
#include "RecordingSink.h"
#include "platform/QuitChannel.h"
#include "platform/QuitChannelListener.h"
#include "platform/RuntimeFolder.h"

namespace {

constexpr UINT kQuit = WM_USER + 350;

class QuitChannelTest : public ::testing::Test {
  protected:
    // Waits for condition while processing Qt events, which the listener needs in order to accept
    // and read connections.
    static bool PumpUntil(const std::function<bool()>& condition) {
        return Eventually::HoldsWhilePumping(condition);
    }
    // Sends a message as the updater does and waits until the listener has read it and hung
    // up, so that whatever it was going to post has been posted.
    static bool SendAndWaitForHangUp(const std::wstring& title, UINT message) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(QuitChannel::SocketPath(title).string()));
        if (!socket.waitForConnected(static_cast<int>(Eventually::kHangGuard.count()))) return false;
        // The number goes out as four bytes, least significant first: 0x1234 is sent as 34 12 00
        // 00.
        unsigned char bytes[4];
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>((message >> (8 * i)) & 0xFF);
        socket.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
        // The socket returning to the unconnected state means the listener has read the bytes and
        // hung up.
        return PumpUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; });
    }

    // ctest runs these tests side by side in one runtime folder: each has its own title.
    static std::wstring Title() {
        // Test names are plain identifiers, so widening them one byte at a time keeps each
        // character.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return L"Orbelle-" + std::wstring(name.begin(), name.end());
    }

    // m_argc, m_name and m_argv are declared before m_app, so they are built first and destroyed
    // last, outliving the application that refers to them.
    int m_argc = 1;
    char m_name[16] = "quit_channel";
    char* m_argv[1] = {m_name};
    QCoreApplication m_app{m_argc, m_argv};
    // Declared after m_app, so the window is created once the application exists and destroyed
    // before it.
    RecordingSink m_window;
};

TEST_F(QuitChannelTest, TheTitledWindowReceivesTheQuitMessage) {
    QuitChannelListener listener(Title(), m_window.Handle(), kQuit);
    ASSERT_TRUE(listener.Listen());
    EXPECT_TRUE(QuitChannel::PostToWindow(Title(), kQuit));
    ASSERT_TRUE(PumpUntil([&] { return !m_window.MessagesOf(kQuit).empty(); }));
    // The quit must be the first message the window got, with both parameters zero.
    Message received = m_window.Messages().front();
    EXPECT_EQ(received.wParam, 0u);
    EXPECT_EQ(received.lParam, 0);

    // No listener has this title, so the post must fail.
    EXPECT_FALSE(QuitChannel::PostToWindow(L"Another title", kQuit));
}

TEST_F(QuitChannelTest, OtherMessageNumbersAreDropped) {
    QuitChannelListener listener(Title(), m_window.Handle(), kQuit);
    ASSERT_TRUE(listener.Listen());
    // The listener must read the other number, post nothing and hang up.
    ASSERT_TRUE(SendAndWaitForHangUp(Title(), WM_USER + 100));
    EXPECT_TRUE(m_window.Messages().empty());
    // The channel still works after refusing a message.
    EXPECT_TRUE(QuitChannel::PostToWindow(Title(), kQuit));
    EXPECT_TRUE(PumpUntil([&] { return m_window.Messages().size() == 1; }));
}

TEST_F(QuitChannelTest, TheSocketIsTheUsersAlone) {
    QuitChannelListener listener(Title(), m_window.Handle(), kQuit);
    ASSERT_TRUE(listener.Listen());
    // Neither the socket nor the runtime folder may grant any group or other permission bits, as
    // the 077 mask checks.
    struct stat info {};
    ASSERT_EQ(stat(QuitChannel::SocketPath(Title()).c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);
    ASSERT_EQ(stat(RuntimeFolder::Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(QuitChannelTest, OneLiveListenerPerTitleAndAStaleSocketIsReplaced) {
    {
        // Both listeners end with this scope, after which nobody listens on the title.
        QuitChannelListener first(Title(), m_window.Handle(), kQuit);
        ASSERT_TRUE(first.Listen());
        QuitChannelListener second(Title(), m_window.Handle(), kQuit);
        EXPECT_FALSE(second.Listen());
    }
    EXPECT_FALSE(QuitChannel::PostToWindow(Title(), kQuit));

    // A program that died leaves its socket file behind with nobody listening.
    std::string path = QuitChannel::SocketPath(Title()).string();
    // Binding a socket and closing it without unlink leaves a socket file with nobody listening,
    // like the one a program that died leaves behind.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy leaves the last byte of the zeroed sun_path untouched as the terminator, so an overlong
    // path is cut instead of overrunning.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);

    // Listen must take over the path of the stale file left above.
    QuitChannelListener later(Title(), m_window.Handle(), kQuit);
    ASSERT_TRUE(later.Listen());
    EXPECT_TRUE(QuitChannel::PostToWindow(Title(), kQuit));
    EXPECT_TRUE(PumpUntil([&] { return m_window.Messages().size() == 1; }));
}

TEST_F(QuitChannelTest, TitlesNeverLeaveTheRuntimeFolder) {
    std::vector<std::unique_ptr<QuitChannelListener>> listeners;
    const std::wstring longTitle(300, L'x');
    // Separators, dot names, non-ASCII text and a 300-character title must each map into the
    // runtime folder and still work end to end.
    for (const wchar_t* title : {L"../../x", L"a/b", L"..", L"升级 程序", longTitle.c_str()}) {
        std::filesystem::path path = QuitChannel::SocketPath(title);
        EXPECT_EQ(path.parent_path(), RuntimeFolder::Path()) << path;
        listeners.push_back(std::make_unique<QuitChannelListener>(title, m_window.Handle(), kQuit));
        ASSERT_TRUE(listeners.back()->Listen()) << path;
        EXPECT_TRUE(QuitChannel::PostToWindow(title, kQuit));
    }
    EXPECT_TRUE(PumpUntil([&] { return m_window.Messages().size() == 5; }));
    // Distinct titles must keep distinct paths: an escaped-looking title differs from one with a
    // real slash, and two long titles that differ only at the end differ too.
    EXPECT_NE(QuitChannel::SocketPath(L"a/b"), QuitChannel::SocketPath(L"a%2Fb"));
    EXPECT_NE(QuitChannel::SocketPath(longTitle), QuitChannel::SocketPath(longTitle + L"y"));
}

}  // namespace
