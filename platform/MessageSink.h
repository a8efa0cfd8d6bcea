#pragma once

#include "Message.h"

// Anything that can receive posted messages: a message thread's queue, a window, a test recorder.
// Deliver is called from any thread and must only queue the message, never block or run handlers.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Deliver(const Message& message) = 0;
};
