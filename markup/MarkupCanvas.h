#pragma once

#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include "MarkupObject.h"

class MarkupText;
class QPainter;

// A content area of texts and pictures placed by position, shown in a window from a point
// of it and shifted by SlideTo. It paints only the part that is visible in the window (the
// content area moved by the slide and cut to the window), so a content area of a million
// pixels costs no more than the window; no bitmap of the content is ever made.
class MarkupCanvas : public MarkupObject {
public:
    MarkupCanvas(MarkupLibrary& library, int id);
    ~MarkupCanvas() override;

    void Attach(QWidget* window, int x, int y, int width, int height);
    // Places a text or picture of this library at (x, y) of the content.
    void AddObject(int id, int x, int y);
    void ClearObjects(int repaint = 1);
    int ObjectCount() const { return static_cast<int>(m_objects.size()); }
    // Shifts the content to (x, y). Step 0 jumps; a larger step slides there, taking
    // step x 30 ms and slowing towards the end. The flag is accepted for callers and has
    // no effect: every move repaints the canvas's part of the window.
    void SlideTo(int x, int y, int step, int flag);
    QPoint Offset() const { return m_offset; }
    bool IsSliding() const { return m_slide.isActive(); }

    // The library's own use.
    QWidget* Window() const { return m_window; }
    // The visible part in window coordinates.
    QRect VisibleRect() const;
    std::optional<QPoint> WindowOriginOf(int id) const;
    QRect WindowRectOf(const MarkupText& text) const;
    void Paint(QPainter& painter, const QRect& dirty);
    // The topmost clickable text under the point, or 0.
    int HitTest(const QPoint& windowPoint) const;
    void Forget(int id);

private:
    struct Placed {
        int id;
        QPoint position;
    };
    void MoveTo(const QPoint& offset);
    void StepSlide();
    void RepaintVisible();

    QPointer<QWidget> m_window;
    QRect m_area;  // attach point and content size
    QPoint m_offset;
    std::vector<Placed> m_objects;
    QTimer m_slide;
    QElapsedTimer m_slideClock;
    QPoint m_slideFrom;
    QPoint m_slideTo;
    int m_slideDuration = 0;
};
