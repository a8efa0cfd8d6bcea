/*
 * A text keeps its markup, the parsed document and a laid-out copy built lazily by Layout and
 * rebuilt whenever the library's picture generation moves on. Its placement is either a window
 * origin recorded by DrawAt or a canvas, and WindowRect derives the painted area from it; each
 * change of content, visibility or look repaints the union of the old and the new area. The window
 * hook sets the mouse face, which painting uses unless the link is chosen.
 */
#include "MarkupText.h"

#include <QPainter>

#include "MarkupCanvas.h"
#include "MarkupLibrary.h"
#include "MarkupParser.h"
#include "MarkupWindowHook.h"

std::wstring MarkupText::Escape(std::wstring_view text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t c : text) {
        escaped += c;
        if (c == L'/') escaped += L'/';
    }
    return escaped;
}

void MarkupText::ApplyMarkup(std::wstring markup) {
    // Taken before the new markup is parsed, so the area of the old text is repainted as well.
    const QRect oldArea = WindowRect();
    m_markup = std::move(markup);
    m_document = MarkupParser::Parse(m_markup);
    // Marks the cached layout stale so the next Layout call rebuilds it.
    m_layoutGeneration = 0;
    m_visible = true;
    m_click = nullptr;
    RepaintArea(oldArea);
}

const MarkupLayout& MarkupText::Layout() const {
    const unsigned generation = Library().PictureGeneration();
    if (m_layoutGeneration != generation) {
        m_layout = MarkupLayout(m_document, Library());
        m_layoutGeneration = generation;
    }
    return m_layout;
}

QRect MarkupText::Bounds() const {
    return Layout().Bounds();
}

QRect MarkupText::PaintBounds() const {
    return Layout().PaintBounds();
}

void MarkupText::DrawAt(QPainter& painter, int x, int y, QWidget* owner, int) {
    // Only texts not placed on a canvas record this window and origin; NoteDrawn moves the id to
    // the top of the hook's drawing order, even when the text is hidden.
    if (owner && !m_placement.canvas) {
        m_placement.window = owner;
        m_placement.origin = QPoint(x, y);
        Library().HookFor(owner)->NoteDrawn(GetId());
    }
    if (m_visible) Paint(painter, QPoint(x, y));
}

void MarkupText::Paint(QPainter& painter, const QPoint& origin) {
    if (!m_visible) return;
    const LinkFace face = m_chosen ? LinkFace::Chosen : m_mouseFace;
    Layout().Paint(painter, origin, face, Library());
}

void MarkupText::SetVisible(int show, int repaint) {
    const QRect oldArea = WindowRect();
    m_visible = show != 0;
    // Hiding drops any hover or pressed face, so showing again starts from the normal look.
    if (!m_visible) m_mouseFace = LinkFace::Normal;
    if (repaint) RepaintArea(oldArea);
}

void MarkupText::SetLinkState(int state) {
    // Any state but 3 releases; the area does not change, so no old area is added.
    m_chosen = state == kLinkChosen;
    RepaintArea(QRect());
}

void MarkupText::SetMouseFace(LinkFace face) {
    if (m_mouseFace == face) return;
    m_mouseFace = face;
    RepaintArea(QRect());
}

void MarkupText::PlaceOnCanvas(MarkupCanvas* canvas, QWidget* window) {
    // A text drawn directly leaves its window's drawn list, so that hook stops hit-testing it
    // there.
    if (m_placement.window && !m_placement.canvas) Library().HookFor(m_placement.window)->Forget(GetId());
    m_placement = Placement{window, QPoint(), canvas};
}

void MarkupText::LeaveCanvas(const MarkupCanvas* canvas) {
    if (m_placement.canvas != canvas) return;
    // Repainted before the placement is cleared, since afterwards WindowRect is empty.
    RepaintArea(QRect());
    m_placement = Placement();
    m_mouseFace = LinkFace::Normal;
}

QRect MarkupText::WindowRect() const {
    if (!m_placement.window) return {};
    if (m_placement.canvas) return m_placement.canvas->WindowRectOf(*this);
    return PaintBounds().translated(m_placement.origin);
}

bool MarkupText::HitsLink(const QPoint& windowPoint) const {
    if (!m_visible || !m_placement.window) return false;
    if (m_placement.canvas) {
        if (!m_placement.canvas->VisibleRect().contains(windowPoint)) return false;
        const auto origin = m_placement.canvas->WindowOriginOf(GetId());
        // When the canvas gives no origin for the text, nothing is hit.
        return origin && Layout().HitsLink(windowPoint - *origin);
    }
    return Layout().HitsLink(windowPoint - m_placement.origin);
}

void MarkupText::Click() {
    // A copy: the callback may set new markup (and so drop itself) while it runs.
    auto click = m_click;
    if (click) click(this);
}

const std::wstring& MarkupText::TipText() const {
    for (const MarkupSpan& span : m_document.spans) {
        if (span.link && !span.tip.empty()) return span.tip;
    }
    static const std::wstring none;
    return none;
}

void MarkupText::RepaintArea(const QRect& oldArea) {
    if (!m_placement.window) return;
    const QRect area = oldArea | WindowRect();
    // The repainted area is widened by one pixel on every side.
    if (!area.isEmpty()) m_placement.window->update(area.adjusted(-1, -1, 1, 1));
}
