#include "MessageThread.h"

namespace {
// Private to the thread class; never a message of the Parts' protocols.
constexpr UINT kQuitMessage = 0x0012;
}  // namespace

MessageThread::MessageThread() = default;

MessageThread::~MessageThread() { Stop(); }

void MessageThread::Start() {
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
}

void MessageThread::Stop() {
    if (!m_thread.joinable()) return;
    m_queue.Deliver(Message{kQuitMessage, 0, 0});
    m_thread.join();
}

bool MessageThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(Handle(), message, wParam, lParam);
}

void MessageThread::Run() {
    OnThreadStart();
    for (;;) {
        std::optional<Message> message = m_queue.Take(std::chrono::hours(1));
        if (!message) continue;
        if (message->message == kQuitMessage) break;
        m_map.Dispatch(*message);
    }
    OnThreadExit();
}
