/*
 * Keeps a list of placed ids and draws them into a host window through its hook, clipped to the
 * attach area shifted by the current offset. Attach, AddObject, Forget and every move ask the
 * window to repaint only the affected region. Paint and HitTest look each id up in the library at
 * that moment, so an id whose object no longer exists is skipped. SlideTo drives a timer that
 * moves the offset along an ease-out curve until the duration has passed.
 */
#include "MarkupCanvas.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "MarkupImage.h"
#include "MarkupLibrary.h"
#include "MarkupText.h"
#include "MarkupWindowHook.h"

namespace {
// Timer tick and duration per SlideTo step, in milliseconds: step 4 lasts 120 ms, about eight
// ticks.
constexpr int kSlideTickMs = 15;
constexpr int kSlideMsPerStep = 30;
}  // namespace

MarkupCanvas::MarkupCanvas(MarkupLibrary& library, int id) : MarkupObject(library, id) {
    m_slide.setInterval(kSlideTickMs);
    QObject::connect(&m_slide, &QTimer::timeout, [this] { StepSlide(); });
}

MarkupCanvas::~MarkupCanvas() {
    // Placed texts are told to leave the canvas and the window is repainted before the hook drops
    // this canvas.
    ClearObjects(1);
    if (m_window) Library().HookFor(m_window)->RemoveCanvas(this);
}

void MarkupCanvas::Attach(QWidget* window, int x, int y, int width, int height) {
    if (m_window && m_window != window) Library().HookFor(m_window)->RemoveCanvas(this);
    // The old region is repainted before the window and area change and the new one after, so both
    // places get redrawn.
    RepaintVisible();
    m_window = window;
    // Negative sizes become zero, which leaves an empty visible part.
    m_area = QRect(x, y, std::max(width, 0), std::max(height, 0));
    if (m_window) Library().HookFor(m_window)->AddCanvas(this);
    // Texts already placed are told the canvas again with the new window.
    for (const Placed& placed : m_objects) {
        if (MarkupText* text = Library().FindText(placed.id)) text->PlaceOnCanvas(this, m_window);
    }
    RepaintVisible();
}

void MarkupCanvas::AddObject(int id, int x, int y) {
    MarkupText* text = Library().FindText(id);
    // Ids the library knows neither as a text nor as a picture are ignored.
    if (!text && !Library().FindImage(id)) return;
    m_objects.push_back({id, QPoint(x, y)});
    if (text) text->PlaceOnCanvas(this, m_window);
    if (m_window) {
        // A text repaints just its own clipped bounds; a picture repaints the whole visible part.
        const QRect area = text ? WindowRectOf(*text) : VisibleRect();
        m_window->update(area);
    }
}

void MarkupCanvas::ClearObjects(int repaint) {
    for (const Placed& placed : m_objects) {
        if (MarkupText* text = Library().FindText(placed.id)) text->LeaveCanvas(this);
    }
    m_objects.clear();
    if (repaint) RepaintVisible();
}

void MarkupCanvas::Forget(int id) {
    // Every entry with the id is removed; nothing is repainted when none matched.
    const auto removed =
        std::remove_if(m_objects.begin(), m_objects.end(), [id](const Placed& p) { return p.id == id; });
    if (removed == m_objects.end()) return;
    m_objects.erase(removed, m_objects.end());
    RepaintVisible();
}

void MarkupCanvas::SlideTo(int x, int y, int step, int) {
    const QPoint target(x, y);
    // A step of 0 or less, no window, or an offset already at the target jumps at once and stops
    // any running slide.
    if (step <= 0 || !m_window || target == m_offset) {
        m_slide.stop();
        MoveTo(target);
        return;
    }
    // A slide starts from the current offset, so a new SlideTo during a slide continues from where
    // the canvas is.
    m_slideFrom = m_offset;
    m_slideTo = target;
    m_slideDuration = step * kSlideMsPerStep;
    m_slideClock.start();
    m_slide.start();
}

void MarkupCanvas::StepSlide() {
    // Progress is elapsed time over the duration, capped at 1, so a late tick still lands exactly
    // on the target.
    const double t = std::min(1.0, static_cast<double>(m_slideClock.elapsed()) / m_slideDuration);
    if (t >= 1.0) {
        m_slide.stop();
        MoveTo(m_slideTo);
        return;
    }
    // Cubic ease-out: at t = 0.5 the canvas has covered 87.5 percent of the way.
    const double eased = 1.0 - std::pow(1.0 - t, 3.0);
    const QPointF delta = QPointF(m_slideTo - m_slideFrom) * eased;
    MoveTo(m_slideFrom + delta.toPoint());
}

void MarkupCanvas::MoveTo(const QPoint& offset) {
    // Equal offsets skip both repaints.
    if (offset == m_offset) return;
    RepaintVisible();
    m_offset = offset;
    RepaintVisible();
}

QRect MarkupCanvas::VisibleRect() const {
    if (!m_window) return {};
    return m_area.translated(m_offset).intersected(m_window->rect());
}

std::optional<QPoint> MarkupCanvas::WindowOriginOf(int id) const {
    for (const Placed& placed : m_objects) {
        // Window point = attach point + offset + placed position; e.g. attach (10, 20), offset (0,
        // -100) and position (5, 300) give (15, 220). The first entry with the id is used.
        if (placed.id == id) return m_area.topLeft() + m_offset + placed.position;
    }
    return std::nullopt;
}

QRect MarkupCanvas::WindowRectOf(const MarkupText& text) const {
    const auto origin = WindowOriginOf(text.GetId());
    if (!origin) return {};
    return text.PaintBounds().translated(*origin).intersected(VisibleRect());
}

void MarkupCanvas::Paint(QPainter& painter, const QRect& dirty) {
    const QRect visible = VisibleRect().intersected(dirty);
    if (visible.isEmpty()) return;
    painter.save();
    // IntersectClip keeps any clip the caller already set.
    painter.setClipRect(visible, Qt::IntersectClip);
    const QPoint base = m_area.topLeft() + m_offset;
    for (const Placed& placed : m_objects) {
        const QPoint origin = base + placed.position;
        // Texts are tried before pictures; hidden texts and ones outside the dirty part are
        // skipped.
        if (MarkupText* text = Library().FindText(placed.id)) {
            if (text->IsVisible() && text->PaintBounds().translated(origin).intersects(visible))
                text->Paint(painter, origin);
        } else if (MarkupImage* image = Library().FindImage(placed.id)) {
            const QRect target(origin, image->Picture().size());
            if (target.intersects(visible)) painter.drawImage(origin, image->Picture());
        }
    }
    painter.restore();
}

int MarkupCanvas::HitTest(const QPoint& windowPoint) const {
    if (!VisibleRect().contains(windowPoint)) return 0;
    // Walks backwards so the last placed text, which paints on top, takes the click.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        const MarkupText* text = Library().FindText(it->id);
        if (text && text->HitsLink(windowPoint)) return it->id;
    }
    return 0;
}

void MarkupCanvas::RepaintVisible() {
    if (m_window) m_window->update(VisibleRect());
}
