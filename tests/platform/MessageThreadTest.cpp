/*
 * Exercises MessageThread and message posting through RecordingSink, a receiver that records what
 * reaches it. EchoThread handles WM_ECHO on its own thread by posting the same parameters on to
 * the sink. The tests check that messages queued before Start arrive in order and run on the
 * worker, and that Stop handles what was queued before joining. They also check that posts to a
 * destroyed or null receiver fail, and that a handle survives a round trip through a parameter.
 * The last test checks that MakeParam keeps 16-bit words.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "RecordingSink.h"
#include "platform/MessageThread.h"

namespace {

// An offset from WM_USER, which keeps the number in the range left for the program's own messages.
constexpr UINT WM_ECHO = WM_USER + 100;

// Echoes every message to a recorder, from its own thread.
class EchoThread : public MessageThread {
public:
    // The handler is registered in the constructor, before any Start, and records in m_threadSeen
    // which thread ran it.
    explicit EchoThread(WindowHandle target) : m_target(target) {
        OnMessage(WM_ECHO, [this](WPARAM w, LPARAM l) {
            m_threadSeen = std::this_thread::get_id();
            PostMessage(m_target, WM_ECHO, w, l);
        });
    }
    // Stop in the destructor joins the worker before m_target and the handler's captured this go
    // away.
    ~EchoThread() override { Stop(); }
    std::thread::id m_threadSeen;

private:
    WindowHandle m_target;
};

TEST(MessageThread, MessagesPostedBeforeStartArriveInOrderOnTheThread) {
    RecordingSink sink;
    EchoThread thread(sink.Handle());
    // All 100 are posted before Start, so they can only wait in the thread's queue. The negated
    // lParam shows that both parameters travel unchanged.
    for (WPARAM i = 0; i < 100; ++i) ASSERT_TRUE(thread.PostThreadMessage(WM_ECHO, i, -static_cast<LPARAM>(i)));
    thread.Start();
    ASSERT_TRUE(sink.WaitFor(WM_ECHO, 100));
    std::vector<Message> seen = sink.Messages();
    for (WPARAM i = 0; i < 100; ++i) {
        EXPECT_EQ(seen[i].wParam, i);
        EXPECT_EQ(seen[i].lParam, -static_cast<LPARAM>(i));
    }
    thread.Stop();
    // Read only after Stop has joined the worker, so m_threadSeen is no longer being written.
    EXPECT_NE(thread.m_threadSeen, std::this_thread::get_id());
}

TEST(MessageThread, StopHandlesWhatWasQueuedThenJoins) {
    RecordingSink sink;
    EchoThread thread(sink.Handle());
    thread.Start();
    for (WPARAM i = 0; i < 10; ++i) thread.PostThreadMessage(WM_ECHO, i, 0);
    // Stop comes right after the posts, yet all ten must still reach the sink.
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(sink.Messages().size(), 10u);
}

TEST(MessageThread, PostsToAGoneReceiverAreDropped) {
    WindowHandle stale;
    {
        RecordingSink sink;
        stale = sink.Handle();
        EXPECT_TRUE(IsWindow(stale));
        EXPECT_TRUE(PostMessage(stale, WM_ECHO, 1, 0));
    }
    // The stale handle is not null, yet IsWindow and PostMessage both see that its receiver is
    // gone.
    EXPECT_FALSE(IsWindow(stale));
    EXPECT_FALSE(PostMessage(stale, WM_ECHO, 1, 0));
    EXPECT_FALSE(PostMessage(WindowHandle(), WM_ECHO, 1, 0));
    RecordingSink newer;
    EXPECT_NE(newer.Handle(), stale);  // handles are never reused
}

TEST(MessageThread, HandleTravelsInsideAParameter) {
    RecordingSink sink;
    // ToParam and FromParam carry a handle as a WPARAM, which the posters below rely on when they
    // pass it through an atomic.
    WindowHandle copy = WindowHandle::FromParam(sink.Handle().ToParam());
    EXPECT_TRUE(PostMessage(copy, WM_ECHO, 7, 0));
    EXPECT_EQ(sink.Messages().at(0).wParam, 7u);
}

// Four threads keep posting to whatever handle target holds, starting with the null value 0, while
// 200 receivers are created and destroyed. The test passes if posting to a handle whose receiver
// has just gone never crashes.
TEST(MessageThread, ReceiverDestroyedWhilePostersRunIsNeverReached) {
    std::atomic<bool> stop = false;
    std::atomic<WPARAM> target = 0;
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i)
        posters.emplace_back([&] {
            while (!stop) PostMessage(WindowHandle::FromParam(target.load()), WM_ECHO, 0, 0);
        });
    for (int round = 0; round < 200; ++round) {
        RecordingSink sink;
        target = sink.Handle().ToParam();
        std::this_thread::yield();
    }
    // Setting stop ends each poster's loop, and joining them before returning means no thread
    // still reads the locals.
    stop = true;
    for (std::thread& poster : posters) poster.join();
}

TEST(MessageThread, UnknownMessagesAreIgnored) {
    RecordingSink sink;
    EchoThread thread(sink.Handle());
    thread.Start();
    // Only WM_ECHO has a handler. Waiting for the echo of the later post shows the unknown message
    // was taken first and produced nothing.
    thread.PostThreadMessage(WM_USER + 999, 0, 0);
    thread.PostThreadMessage(WM_ECHO, 1, 0);
    ASSERT_TRUE(sink.WaitFor(WM_ECHO));
    EXPECT_EQ(sink.Messages().size(), 1u);
}

TEST(MessageParams, PackingKeepsSixteenBitWords) {
    // MakeParam puts its first argument in the high word; 0x12345 keeps only its low 16 bits,
    // 0x2345.
    WPARAM packed = MakeParam(65535, 3);
    EXPECT_EQ(HighWord(packed), 65535u);
    EXPECT_EQ(LowWord(packed), 3u);
    EXPECT_EQ(HighWord(MakeParam(0x12345, 0)), 0x2345u);
}

}  // namespace
