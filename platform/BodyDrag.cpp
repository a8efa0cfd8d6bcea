#include "BodyDrag.h"

#include <QMouseEvent>
#include <QWidget>

void BodyDrag::Press(QWidget& window, const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return;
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
