#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "MarkupDocument.h"
#include "MarkupFormat.h"
#include "MarkupLayout.h"
#include "MarkupObject.h"

class MarkupCanvas;
class QPainter;

// A markup string: text, pictures, links and buttons drawn at a position in a window.
// Links follow the mouse in the window they were last drawn in (or in their canvas's
// window); a click on a link calls the installed callback.
class MarkupText : public MarkupObject {
  public:
    static constexpr int kClickEvent = 1;
    // The link states callers hold: chosen, or released to follow the mouse.
    static constexpr int kLinkChosen = 3;
    static constexpr int kLinkReleased = -1;

    using MarkupObject::MarkupObject;

    // Plain text made safe to stand as text inside markup: every "/" is written "//".
    static std::wstring Escape(std::wstring_view text);

    // Replaces the markup, formatted printf-style from the values. The text is visible
    // again and has no click callback until the next SetClickCallback; the old and the new
    // area of the text are repainted.
    template <class... Args>
    void SetMarkup(std::wstring_view format, const Args&... values) {
        ApplyMarkup(MarkupFormat::Format(format, {MarkupArg(values)...}));
    }
    // Draws at (x, y) of the painter's window; the owner is the window whose mouse the
    // links follow.
    void DrawAt(QPainter& painter, int x, int y, QWidget* owner, int reserved = 0);
    // Hidden texts neither draw nor click; the text's area is repainted.
    void SetVisible(int show, int repaint = 1);
    bool IsVisible() const { return m_visible; }

    // A click calls (owner->*handler)(this, parameter). Only the click event is offered.
    template <class Owner>
    void SetClickCallback(int event, int parameter, Owner* owner, void (Owner::*handler)(MarkupText*, int)) {
        if (event != kClickEvent || !owner || !handler) return;
        m_click = [owner, handler, parameter](MarkupText* text) { (owner->*handler)(text, parameter); };
    }
    // 3 holds the chosen look (a ticked check box, the current page); 1 or -1 release it,
    // so the look follows the mouse again. The text's area is repainted.
    void SetLinkState(int state);
    bool IsChosen() const { return m_chosen; }

    // Size of the laid-out text from its drawing position.
    QRect Bounds() const;
    // What drawing it paints from its drawing position: Bounds and any glyph reaching past it.
    QRect PaintBounds() const;
    const MarkupDocument& Document() const { return m_document; }
    // The laid-out text: its lines and parts.
    const MarkupLayout& Layout() const;

    // The library's own use: where the text shows, its mouse face, its click.
    struct Placement {
        QPointer<QWidget> window;
        QPoint origin;                   // in the window, for texts drawn with DrawAt
        MarkupCanvas* canvas = nullptr;  // or the canvas that places it
    };
    const Placement& CurrentPlacement() const { return m_placement; }
    void PlaceOnCanvas(MarkupCanvas* canvas, QWidget* window);
    void LeaveCanvas(const MarkupCanvas* canvas);
    // The area the text paints in its window, clipped to its canvas's visible part; empty
    // when unplaced.
    QRect WindowRect() const;
    bool HitsLink(const QPoint& windowPoint) const;
    bool IsClickable() const { return m_visible && static_cast<bool>(m_click); }
    void SetMouseFace(LinkFace face);
    void Paint(QPainter& painter, const QPoint& origin);
    // Calls the callback; the caller keeps the library from freeing objects meanwhile.
    void Click();
    const std::wstring& TipText() const;

  private:
    void ApplyMarkup(std::wstring markup);
    void RepaintArea(const QRect& oldArea);

    std::wstring m_markup;
    MarkupDocument m_document;
    mutable MarkupLayout m_layout;
    mutable unsigned m_layoutGeneration = 0;  // 0: not laid out yet
    bool m_visible = true;
    bool m_chosen = false;
    LinkFace m_mouseFace = LinkFace::Normal;
    std::function<void(MarkupText*)> m_click;
    Placement m_placement;
};
