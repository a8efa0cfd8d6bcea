/*
 * Each hook is a child of its window and filters that window's events. Paint events are drawn here
 * as skin, then the window's own painting, then the canvases; mouse events go through LinkAt, and
 * the ids in m_hover and m_pressed are looked up in the library at each use, so a text that has
 * been freed is simply not found. A left press and release on the same link runs its callback
 * through the library, after which the hook checks whether it still exists.
 */
#include "MarkupWindowHook.h"

#include <algorithm>

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include "MarkupCanvas.h"
#include "MarkupLibrary.h"
#include "MarkupText.h"
#include "MarkupWindowSkin.h"

MarkupWindowHook::MarkupWindowHook(MarkupLibrary& library, QWidget& window)
    : QObject(&window), m_library(library), m_window(window) {
    // Tracking delivers mouse moves with no button held, which hover faces and tips need.
    m_window.setMouseTracking(true);
    m_window.installEventFilter(this);
}

void MarkupWindowHook::NoteDrawn(int textId) {
    // Moves an id to the end unless it is already last. Example: [4, 7, 9] noting 7 becomes [4, 9,
    // 7].
    const auto found = std::find(m_drawn.begin(), m_drawn.end(), textId);
    if (found != m_drawn.end()) {
        if (found + 1 == m_drawn.end()) return;
        m_drawn.erase(found);
    }
    m_drawn.push_back(textId);
}

void MarkupWindowHook::Forget(int textId) {
    std::erase(m_drawn, textId);
    if (m_hover == textId) m_hover = 0;
    if (m_pressed == textId) m_pressed = 0;
}

void MarkupWindowHook::AddCanvas(MarkupCanvas* canvas) {
    if (std::find(m_canvases.begin(), m_canvases.end(), canvas) == m_canvases.end()) m_canvases.push_back(canvas);
}

void MarkupWindowHook::RemoveCanvas(MarkupCanvas* canvas) { std::erase(m_canvases, canvas); }

void MarkupWindowHook::SetSkin(MarkupWindowSkin* skin) { m_skin = skin; }

bool MarkupWindowHook::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_window) return false;
    switch (event->type()) {
    case QEvent::Paint:
        return OnPaint(event);
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        return OnMouse(event);
    // Leaving or hiding clears the hover and drops a press without clicking; the window still
    // receives the event.
    case QEvent::Leave:
    case QEvent::Hide:
        SetHover(0, QPoint());
        if (m_pressed) SetFace(m_pressed, LinkFace::Normal);
        m_pressed = 0;
        return false;
    default:
        return false;
    }
}

bool MarkupWindowHook::OnPaint(QEvent* event) {
    // With neither skin nor canvas the window paints alone.
    if (!m_skin && m_canvases.empty()) return false;
    const QRect dirty = static_cast<QPaintEvent*>(event)->rect();
    if (m_skin) {
        // The painter ends with its scope, before the window's own painting opens another on the
        // same widget.
        QPainter painter(&m_window);
        m_skin->Paint(painter, dirty);
    }
    // The window paints itself between the skin and the canvases.
    static_cast<QObject&>(m_window).event(event);
    if (!m_canvases.empty()) {
        QPainter painter(&m_window);
        painter.setClipRegion(static_cast<QPaintEvent*>(event)->region());
        // A copy, so a canvas that adds or removes canvases while painting does not disturb the
        // loop.
        const auto canvases = m_canvases;
        for (MarkupCanvas* canvas : canvases) canvas->Paint(painter, dirty);
    }
    // Returning true keeps Qt from delivering the paint event to the window a second time.
    return true;
}

bool MarkupWindowHook::OnMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint point = mouse->position().toPoint();
    if (InputBlocked()) {
        // Blocked input loses the hover and passes to the window untouched.
        SetHover(0, QPoint());
        return false;
    }
    const int link = LinkAt(point);
    switch (event->type()) {
    case QEvent::MouseMove:
        SetHover(link, mouse->globalPosition().toPoint());
        if (m_pressed) {
            // While pressed, moving off the link shows the hover face and moving back the pressed
            // one; the move is consumed so the window's own drag handling never sees it.
            SetFace(m_pressed, link == m_pressed ? LinkFace::Pressed : LinkFace::Hover);
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Only a left press on a link is taken; a double click counts as a press.
        if (mouse->button() != Qt::LeftButton || !link) return false;
        QToolTip::hideText();
        m_pressed = link;
        SetFace(link, LinkFace::Pressed);
        return true;
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton || !m_pressed) return false;
        const int pressed = m_pressed;
        m_pressed = 0;
        // The press is cleared before the callback runs; a click needs the release over the
        // pressed link, on a text that still exists and is clickable.
        SetFace(pressed, link == pressed ? LinkFace::Hover : LinkFace::Normal);
        MarkupText* text = m_library.FindText(pressed);
        if (link == pressed && text && text->IsClickable()) {
            // The hook is the window's child, so if the callback deletes the window the hook goes
            // with it and no member may be touched.
            QPointer<MarkupWindowHook> self(this);
            m_library.RunClick(*text);
            if (!self) return true;  // the callback closed the window
        }
        return true;
    }
    default:
        return false;
    }
}

int MarkupWindowHook::LinkAt(const QPoint& point) const {
    // Canvases added later are tested first, then directly drawn texts from the last drawn;
    // canvas-placed texts in the drawn list are skipped.
    for (auto it = m_canvases.rbegin(); it != m_canvases.rend(); ++it) {
        if (const int id = (*it)->HitTest(point)) return id;
    }
    for (auto it = m_drawn.rbegin(); it != m_drawn.rend(); ++it) {
        const MarkupText* text = m_library.FindText(*it);
        if (text && !text->CurrentPlacement().canvas && text->HitsLink(point)) return *it;
    }
    return 0;
}

void MarkupWindowHook::SetHover(int textId, const QPoint& globalPoint) {
    if (textId == m_hover) return;
    // A pressed link keeps its pressed face when the hover moves off it.
    if (m_hover && m_hover != m_pressed) SetFace(m_hover, LinkFace::Normal);
    m_hover = textId;
    const MarkupText* text = m_library.FindText(textId);
    if (textId && textId != m_pressed) SetFace(textId, LinkFace::Hover);
    // The hand cursor shows only over a clickable text; the tip is the text's first link tip.
    if (text && text->IsClickable()) m_window.setCursor(Qt::PointingHandCursor);
    else m_window.unsetCursor();
    if (text && !text->TipText().empty())
        QToolTip::showText(globalPoint, QString::fromStdWString(text->TipText()), &m_window);
    else
        QToolTip::hideText();
}

void MarkupWindowHook::SetFace(int textId, LinkFace face) {
    if (MarkupText* text = m_library.FindText(textId)) text->SetMouseFace(face);
}

bool MarkupWindowHook::InputBlocked() const {
    if (!m_window.isEnabled()) return true;
    const QWidget* modal = QApplication::activeModalWidget();
    // A modal window blocks input unless it is this window's top-level window or contains it.
    return modal && modal != m_window.window() && !modal->isAncestorOf(&m_window);
}
