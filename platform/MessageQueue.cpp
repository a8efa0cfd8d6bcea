/*
 * A mutex-guarded deque: Deliver appends and wakes one waiter, and Take and TryTake remove from
 * the front.
 */
#include "MessageQueue.h"

void MessageQueue::Deliver(const Message& message) {
    {
        std::lock_guard guard(m_lock);
        m_messages.push_back(message);
    }
    m_ready.notify_one();
}

std::optional<Message> MessageQueue::Take(std::chrono::milliseconds timeout) {
    std::unique_lock guard(m_lock);
    // The predicate returns at once if messages are already queued and ignores spurious wakeups.
    if (!m_ready.wait_for(guard, timeout, [this] { return !m_messages.empty(); })) return std::nullopt;
    Message message = m_messages.front();
    m_messages.pop_front();
    return message;
}

std::optional<Message> MessageQueue::TryTake() {
    std::lock_guard guard(m_lock);
    if (m_messages.empty()) return std::nullopt;
    Message message = m_messages.front();
    m_messages.pop_front();
    return message;
}
