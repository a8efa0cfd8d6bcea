/*
 * Checks MessageWindow, which runs handlers registered with On for messages posted to its handle.
 * Posts from another thread must not run until the Qt event loop is pumped, then run in posting
 * order on the pumping thread. Messages still queued when the window is deleted must be dropped.
 * SetUpTestSuite creates a QCoreApplication only if none exists yet, and keeps it for the whole
 * suite.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "platform/MessageWindow.h"

namespace {

constexpr UINT WM_STAGE = WM_USER + 100;

class MessageWindowTest : public ::testing::Test {
  protected:
    // argc and argv are static because QCoreApplication keeps references to them for as long as it
    // lives.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
};

TEST_F(MessageWindowTest, MessagesFromOtherThreadsAreHandledOnTheWindowsThreadInOrder) {
    MessageWindow window;
    std::vector<WPARAM> seen;
    std::thread::id handlerThread;
    window.On(WM_STAGE, [&](WPARAM w, LPARAM) {
        seen.push_back(w);
        handlerThread = std::this_thread::get_id();
    });
    std::thread poster([&] {
        for (WPARAM i = 0; i < 50; ++i) PostMessage(window.Handle(), WM_STAGE, i, 0);
    });
    poster.join();
    // The poster has joined, so all 50 posts are queued but none is handled yet.
    EXPECT_TRUE(seen.empty());  // nothing runs until the event loop does
    Eventually::HoldsWhilePumping([&] { return seen.size() == 50; });
    ASSERT_EQ(seen.size(), 50u);
    for (WPARAM i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST_F(MessageWindowTest, QueuedMessagesOfADeletedWindowAreDropped) {
    auto* window = new MessageWindow;
    int handled = 0;
    window->On(WM_STAGE, [&](WPARAM, LPARAM) { ++handled; });
    WindowHandle handle = window->Handle();
    // One message is queued before the delete; handled staying 0 after processEvents shows the
    // delete dropped it.
    PostMessage(handle, WM_STAGE, 0, 0);
    delete window;
    EXPECT_FALSE(PostMessage(handle, WM_STAGE, 0, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
}

}  // namespace
