#pragma once

#include <functional>
#include <unordered_map>

#include "Message.h"

// The handler table of a receiver: one handler per message number.
class MessageMap {
public:
    using Handler = std::function<void(WPARAM, LPARAM)>;

    void On(UINT message, Handler handler) { m_handlers[message] = std::move(handler); }

    // False when no handler is registered for the message.
    bool Dispatch(const Message& message) const {
        auto it = m_handlers.find(message.message);
        if (it == m_handlers.end()) return false;
        it->second(message.wParam, message.lParam);
        return true;
    }

private:
    std::unordered_map<UINT, Handler> m_handlers;
};
