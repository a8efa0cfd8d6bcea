#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Drags a borderless window by its body: a left press anywhere the window's own content
// does not take starts the drag, moves follow the pointer, the release ends it. A press on
// a child window never drags, even when the child lets it pass to the window. The window
// calls these from its mouse handlers, after its links have had the press.
class BodyDrag {
  public:
    void Press(QWidget& window, const QMouseEvent& event);
    void Move(QWidget& window, const QMouseEvent& event);
    void Release(const QMouseEvent& event);
    bool IsDragging() const { return m_dragging; }

  private:
    bool m_dragging = false;
    QPoint m_grabOffset;
};
