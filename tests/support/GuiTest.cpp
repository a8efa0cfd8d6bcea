/*
 * Helpers that drive Qt widgets in tests. Mouse and key events go straight to a widget through
 * QApplication::sendEvent, while ClickThroughWindowSystem uses QTest on the native window so that
 * modality applies. EnsureApplication must run before any widget exists. PumpUntil, Pump and
 * WhenReady let a test wait on the event loop, a modal window's nested loop included.
 */
#include "GuiTest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "markup/MarkupText.h"

namespace GuiTest {

namespace {

// The widget-local point is passed as both the local and the scene position, and it is mapped to
// the screen for the global one.
void SendMouse(QWidget& widget, QEvent::Type type, const QPoint& point, Qt::MouseButton button,
               Qt::MouseButtons held) {
    const QPointF local(point);
    const QPointF global(widget.mapToGlobal(point));
    QMouseEvent event(type, local, local, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

}  // namespace

void EnsureApplication() {
    // argc and argv are static because QApplication keeps referring to them; the application, once
    // made, lives until the process ends.
    static int argc = 1;
    static char name[] = "orbelle-test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

void Press(QWidget& widget, const QPoint& point) {
    SendMouse(widget, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
}

void Move(QWidget& widget, const QPoint& point, bool leftHeld) {
    SendMouse(widget, QEvent::MouseMove, point, Qt::NoButton, leftHeld ? Qt::LeftButton : Qt::NoButton);
}

void Release(QWidget& widget, const QPoint& point) {
    SendMouse(widget, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

// The pointer moves first, so hover state is at the point before the press, as with a real mouse.
void Click(QWidget& widget, const QPoint& point) {
    Move(widget, point);
    Press(widget, point);
    Release(widget, point);
}

void ClickThroughWindowSystem(QWidget& widget, const QPoint& point, Qt::MouseButton button) {
    QWindow* window = widget.window()->windowHandle();
    // A widget whose window was never shown has no native window, and nothing is sent.
    if (!window) return;
    QTest::mouseClick(window, button, Qt::NoModifier, window->mapFromGlobal(widget.mapToGlobal(point)));
}

bool ClickText(const MarkupText& text) {
    if (!PumpUntil([&] { return text.CurrentPlacement().window && !text.WindowRect().isEmpty(); }))
        return false;
    Click(*text.CurrentPlacement().window, text.WindowRect().center());
    return true;
}

void Key(QWidget& widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    return Eventually::HoldsWhilePumping(done, deadline);
}

void Pump() {
    // No time cap: every pending event is handled however slow the machine, and each round
    // handles what the one before posted.
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents);
}

void WhenReady(QObject& context, const std::function<bool()>& ready, const std::function<void()>& action) {
    // The timer is a child of the context, so it goes when the context goes; its 10 ms poll runs
    // in whatever event loop is turning.
    auto* poll = new QTimer(&context);
    QObject::connect(poll, &QTimer::timeout, &context, [poll, ready, action] {
        if (!ready()) return;
        // The timer stops before the action runs, so a nested loop that the action opens cannot
        // fire it again.
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start(10);
}

}  // namespace GuiTest

// fontconfig keeps its caches until the process ends; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
