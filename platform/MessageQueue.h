#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "MessageSink.h"

// A FIFO of posted messages that one thread takes from and any thread posts to.
class MessageQueue : public MessageSink {
public:
    void Deliver(const Message& message) override;

    // Waits for the next message; nothing when the time-out passes first.
    std::optional<Message> Take(std::chrono::milliseconds timeout);
    std::optional<Message> TryTake();

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<Message> m_messages;
};
