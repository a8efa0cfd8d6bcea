#pragma once

#include <QObject>

#include "MessageMap.h"
#include "MessageSink.h"
#include "WindowHandle.h"

// The message end of a window: posted messages are handed to the Qt event loop of the
// thread this object lives in and dispatched there through the handler table, in order.
class MessageWindow : public QObject, private MessageSink {
    Q_OBJECT
public:
    explicit MessageWindow(QObject* parent = nullptr);
    ~MessageWindow() override;

    WindowHandle Handle() const { return m_registration.Handle(); }
    void On(UINT message, MessageMap::Handler handler) { m_map.On(message, std::move(handler)); }

protected:
    bool event(QEvent* event) override;

private:
    void Deliver(const Message& message) override;

    MessageMap m_map;
    HandleRegistration m_registration{*this};
};
