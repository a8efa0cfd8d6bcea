/*
 * Deliver wraps a message in a custom event posted to this object, and event() unwraps it on the
 * object's thread and dispatches it.
 */
#include "MessageWindow.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Registered once, so the type number does not collide with other custom event types.
const QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessageEvent : public QEvent {
public:
    explicit PostedMessageEvent(const Message& message) : QEvent(kPostedMessageEvent), m_message(message) {}
    const Message& message() const { return m_message; }

private:
    Message m_message;
};

}  // namespace

MessageWindow::MessageWindow(QObject* parent) : QObject(parent) {}

MessageWindow::~MessageWindow() = default;

void MessageWindow::Deliver(const Message& message) {
    // postEvent is thread-safe; Qt drops events still queued for an object that is deleted.
    QCoreApplication::postEvent(this, new PostedMessageEvent(message));
}

bool MessageWindow::event(QEvent* event) {
    if (event->type() != kPostedMessageEvent) return QObject::event(event);
    // True even when no handler matches, so these events never reach QObject::event.
    m_map.Dispatch(static_cast<PostedMessageEvent*>(event)->message());
    return true;
}
