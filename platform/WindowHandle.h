#pragma once

#include <cstdint>

#include "Message.h"

class MessageSink;

// A handle names a live receiver. Posting to a handle whose receiver is gone is dropped;
// handles are never reused, so a stale handle can never reach a newer receiver.
class WindowHandle {
public:
    WindowHandle() = default;
    static WindowHandle FromParam(WPARAM value) { return WindowHandle(value); }

    WPARAM ToParam() const { return m_value; }
    bool IsNull() const { return m_value == 0; }
    bool operator==(const WindowHandle&) const = default;

private:
    explicit WindowHandle(std::uintptr_t value) : m_value(value) {}
    friend class HandleRegistration;

    std::uintptr_t m_value = 0;
};

// Ties a sink to a fresh handle for the registration's lifetime. Unregistering waits for a
// delivery in progress, so once the destructor returns the sink is never called again.
class HandleRegistration {
public:
    explicit HandleRegistration(MessageSink& sink);
    ~HandleRegistration();
    HandleRegistration(const HandleRegistration&) = delete;
    HandleRegistration& operator=(const HandleRegistration&) = delete;

    WindowHandle Handle() const { return m_handle; }

private:
    WindowHandle m_handle;
};

// True while the handle names a live receiver.
bool IsWindow(WindowHandle handle);

// Queues the message at the receiver; never blocks. False when the receiver is gone.
bool PostMessage(WindowHandle handle, UINT message, WPARAM wParam, LPARAM lParam);
