/*
 * Run takes messages from the queue and dispatches them through the map until the private quit
 * message arrives. Stop posts that message and joins the thread. WaitForEnd waits for a flag that
 * Run sets after OnThreadExit.
 */
#include "MessageThread.h"

namespace {
// Private to the thread class; never a message of the Parts' protocols.
constexpr UINT kQuitMessage = 0x0012;
}  // namespace

MessageThread::MessageThread() = default;

MessageThread::~MessageThread() { Stop(); }

void MessageThread::Start() {
    if (m_thread.joinable()) return;
    m_quitPosted = false;
    m_ended = false;
    // Resetting the flags lets a thread that was stopped and joined be started again.
    m_thread = std::thread([this] { Run(); });
}

void MessageThread::Stop() {
    if (!m_thread.joinable()) return;
    PostQuit();
    m_thread.join();
}

void MessageThread::PostQuit() {
    // The exchange lets only the first caller post, so PostQuit followed by Stop queues one quit
    // message.
    if (!m_quitPosted.exchange(true)) m_queue.Deliver(Message{kQuitMessage, 0, 0});
}

bool MessageThread::WaitForEnd(std::chrono::steady_clock::time_point until) {
    if (!m_thread.joinable()) return true;
    std::unique_lock lock(m_endLock);
    return m_endChanged.wait_until(lock, until, [this] { return m_ended; });
}

bool MessageThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(Handle(), message, wParam, lParam);
}

void MessageThread::Run() {
    OnThreadStart();
    for (;;) {
        // The hour only bounds each wait; an empty wait loops again.
        std::optional<Message> message = m_queue.Take(std::chrono::hours(1));
        if (!message) continue;
        // Messages queued after the quit are never dispatched.
        if (message->message == kQuitMessage) break;
        m_map.Dispatch(*message);
    }
    OnThreadExit();
    std::lock_guard lock(m_endLock);
    m_ended = true;
    m_endChanged.notify_all();
}
