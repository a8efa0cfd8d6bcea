#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "Eventually.h"
#include "platform/MessageSink.h"
#include "platform/WindowHandle.h"

// Stands in for a window: records every message posted to its handle.
class RecordingSink : public MessageSink {
  public:
    RecordingSink() = default;

    WindowHandle Handle() const { return m_registration.Handle(); }
    void Deliver(const Message& message) override;

    std::vector<Message> Messages() const;
    std::vector<Message> MessagesOf(UINT message) const;
    // Waits until the recorded messages satisfy the predicate; false on time-out.
    bool WaitUntil(const std::function<bool(const std::vector<Message>&)>& predicate,
                   std::chrono::milliseconds timeout = Eventually::kHangGuard) const;
    // Waits for the count-th message of this number (1-based).
    bool WaitFor(UINT message, size_t count = 1,
                 std::chrono::milliseconds timeout = Eventually::kHangGuard) const;
    void Clear();

  private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Message> m_messages;
    HandleRegistration m_registration{*this};
};
