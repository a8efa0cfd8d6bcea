#include "BodyDrag.h"

#include <QMouseEvent>
#include <QWidget>

void BodyDrag::Press(QWidget& window, const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return;
    // A press that reached the window from one of its child windows (a pane, a list) is that
    // child's: only the window's own body drags it.
    if (window.childAt(event.position().toPoint())) return;
    m_dragging = true;
    m_grabOffset = event.globalPosition().toPoint() - window.window()->frameGeometry().topLeft();
}

void BodyDrag::Move(QWidget& window, const QMouseEvent& event) {
    if (!m_dragging) return;
    if (!(event.buttons() & Qt::LeftButton)) {
        m_dragging = false;
        return;
    }
    window.window()->move(event.globalPosition().toPoint() - m_grabOffset);
}

void BodyDrag::Release(const QMouseEvent& event) {
    if (event.button() == Qt::LeftButton) m_dragging = false;
}
