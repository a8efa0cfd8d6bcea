#pragma once

#include <chrono>
#include <functional>

#include <QPoint>

#include "Eventually.h"

class MarkupText;
class QObject;
class QWidget;

// Widget tests: one QApplication for the test program (offscreen platform), and mouse
// input sent through the application the way the window system delivers it.
namespace GuiTest {

void EnsureApplication();
void Press(QWidget& widget, const QPoint& point);
void Move(QWidget& widget, const QPoint& point, bool leftHeld = false);
void Release(QWidget& widget, const QPoint& point);
void Click(QWidget& widget, const QPoint& point);
// A press and release as the window system hands them to the widget's window: a window that a
// modal window blocks does not get them, and the events they lead to are handled.
void ClickThroughWindowSystem(QWidget& widget, const QPoint& point, Qt::MouseButton button = Qt::LeftButton);
// A click on the middle of a markup text in the window it was last drawn in, once it has been
// drawn; false when it never was.
bool ClickText(const MarkupText& text);
void Key(QWidget& widget, int key);
// Handles pending events (paints, timers, posted messages) until the condition holds or
// the deadline has passed (the hang guard unless a road is known to take longer); returns the
// condition.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = Eventually::kHangGuard);
// Handles the events pending now, and those they post in turn, a few rounds deep.
void Pump();
// Runs the action once, from the event loop of whoever runs it (a modal window's too), as
// soon as the condition holds.
void WhenReady(QObject& context, const std::function<bool()>& ready, const std::function<void()>& action);

}  // namespace GuiTest
