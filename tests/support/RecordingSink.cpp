/*
 * Records messages from any thread: Deliver appends under the mutex and wakes waiters, and the
 * readers copy or filter the list under the same mutex. The waits recheck their predicate after
 * each delivery.
 */
#include "RecordingSink.h"

#include <algorithm>

void RecordingSink::Deliver(const Message& message) {
    {
        std::lock_guard guard(m_lock);
        m_messages.push_back(message);
    }
    // The notification comes after the lock is released, so woken waiters do not block on it at
    // once.
    m_changed.notify_all();
}

std::vector<Message> RecordingSink::Messages() const {
    std::lock_guard guard(m_lock);
    return m_messages;
}

std::vector<Message> RecordingSink::MessagesOf(UINT message) const {
    std::lock_guard guard(m_lock);
    std::vector<Message> result;
    std::copy_if(m_messages.begin(), m_messages.end(), std::back_inserter(result),
                 [message](const Message& m) { return m.message == message; });
    return result;
}

bool RecordingSink::WaitUntil(const std::function<bool(const std::vector<Message>&)>& predicate,
                              std::chrono::milliseconds timeout) const {
    std::unique_lock guard(m_lock);
    // The predicate runs with the lock held, so it must not call this sink's other methods.
    return m_changed.wait_for(guard, timeout, [&] { return predicate(m_messages); });
}

bool RecordingSink::WaitFor(UINT message, size_t count, std::chrono::milliseconds timeout) const {
    return WaitUntil(
        [&](const std::vector<Message>& messages) {
            return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                                     [&](const Message& m) { return m.message == message; })) >=
                   count;
        },
        timeout);
}

void RecordingSink::Clear() {
    std::lock_guard guard(m_lock);
    m_messages.clear();
}
