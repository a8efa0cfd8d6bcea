#pragma once

#include <vector>

#include <QObject>
#include <QPoint>

#include "MarkupLayout.h"

class MarkupCanvas;
class MarkupLibrary;
class MarkupWindowSkin;
class QMouseEvent;
class QWidget;

// The library's hold on one window: it paints the window skin beneath and the canvases
// over the window's own painting, and it feeds the mouse to the links shown there. A
// press on a link is taken here, before the window's own handlers, so a button never
// starts the window's drag by its body. Input to a window that is disabled or blocked
// by a modal window clicks nothing.
class MarkupWindowHook : public QObject {
    Q_OBJECT
public:
    MarkupWindowHook(MarkupLibrary& library, QWidget& window);

    void NoteDrawn(int textId);
    void Forget(int textId);
    void AddCanvas(MarkupCanvas* canvas);
    void RemoveCanvas(MarkupCanvas* canvas);
    void SetSkin(MarkupWindowSkin* skin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnPaint(QEvent* event);
    bool OnMouse(QEvent* event);
    // The topmost clickable-or-not link under the point: canvases over drawn texts.
    int LinkAt(const QPoint& point) const;
    void SetHover(int textId, const QPoint& globalPoint);
    void SetFace(int textId, LinkFace face);
    bool InputBlocked() const;

    MarkupLibrary& m_library;
    QWidget& m_window;
    std::vector<int> m_drawn;  // in drawing order, the last drawn on top
    std::vector<MarkupCanvas*> m_canvases;
    MarkupWindowSkin* m_skin = nullptr;
    int m_hover = 0;
    int m_pressed = 0;
};
