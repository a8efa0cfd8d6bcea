#pragma once

#include <functional>

#include <QPoint>

class QWidget;

// Widget tests: one QApplication for the test program (offscreen platform), and mouse
// input sent through the application the way the window system delivers it.
namespace GuiTest {

void EnsureApplication();
void Press(QWidget& widget, const QPoint& point);
void Move(QWidget& widget, const QPoint& point, bool leftHeld = false);
void Release(QWidget& widget, const QPoint& point);
void Click(QWidget& widget, const QPoint& point);
void Key(QWidget& widget, int key);
// Handles pending events (paints, timers, posted messages) until the condition holds or
// the deadline (seconds) has passed; returns the condition.
bool PumpUntil(const std::function<bool()>& done, int deadlineSeconds = 10);
void Pump();

}  // namespace GuiTest
