/*
 * Turns a parsed document into placed items, then draws and hit-tests them. The constructor
 * resolves each span's style and places a box for its picture or button. It then cuts the text at
 * hard breaks and at the width, feeding each piece to a LineBuilder that stacks lines and centres
 * their items. Button label colours are settled per face at layout time by drawing the face
 * offscreen and sampling under the label. Paint draws pictures through the same DrawFace.
 */
#include "MarkupLayout.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "MarkupLineBreak.h"
#include "ReadableColor.h"
#include "platform/NineSlice.h"

namespace {

// Buttons stretch from their faces with corners of this size kept whole.
constexpr int kButtonCorner = 5;
// The room a label keeps from each side of a button that takes its width from the label.
constexpr int kLabelPadding = 6;

// Global keys are overridden by the span's own, and keys still unset take MarkupStyle's defaults:
// a global height of 14 with an own colour gives height 14, that colour, an empty face and no
// bold.
MarkupStyle Resolve(const MarkupStyleKeys& global, const MarkupStyleKeys& own) {
    MarkupStyleKeys keys = global;
    keys.OverrideWith(own);
    MarkupStyle style;
    style.color = keys.color.value_or(style.color);
    style.face = keys.face.value_or(style.face);
    style.height = keys.height.value_or(style.height);
    style.bold = keys.bold.value_or(style.bold);
    return style;
}

// A label is judged against the opaque parts of its face; what shows through the rest is the
// window's, which the layout does not know.
constexpr int kOpaqueAlpha = 128;

// The darkest and the lightest opaque pixel of the part of a drawn face.
std::optional<std::pair<QRgb, QRgb>> Backdrop(const QImage& drawn, const QRect& part) {
    std::optional<std::pair<QRgb, QRgb>> range;
    double darkest = 2.0;
    double lightest = -1.0;
    // Clipping to the image keeps pixel() inside it; a part wholly outside, or one with no pixel
    // of alpha 128 or more, gives no range.
    const QRect inside = part & drawn.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = drawn.pixel(x, y);
            if (qAlpha(pixel) < kOpaqueAlpha) continue;
            if (!range) range.emplace(pixel, pixel);
            const double luminance = ReadableColor::Luminance(pixel);
            if (luminance < darkest) {
                darkest = luminance;
                range->first = pixel;
            }
            if (luminance > lightest) {
                lightest = luminance;
                range->second = pixel;
            }
        }
    }
    return range;
}

// Each wchar_t is taken as one UTF-32 code point, and the length is counted in characters.
QString Ucs4(std::wstring_view text) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(text.data()),
                             static_cast<qsizetype>(text.size()));
}

// Builds lines of items; each finished line is centred vertically on its tallest item.
class LineBuilder {
  public:
    LineBuilder(std::vector<MarkupLayoutItem>& items, int width, int lineSpace)
        : m_items(items), m_width(width), m_lineSpace(lineSpace) {}

    int X() const { return m_x; }
    // INT_MAX stands for no wrapping width and is passed on unchanged; otherwise the room can be
    // negative once a box wider than the width has been placed.
    int Room() const { return m_width == INT_MAX ? INT_MAX : m_width - m_x; }
    bool LineEmpty() const { return m_x == 0; }

    void Place(MarkupLayoutItem item, int minimumLineHeight) {
        item.rect.moveTo(m_x, 0);
        m_x += item.rect.width();
        m_lineHeight = std::max({m_lineHeight, item.rect.height(), minimumLineHeight});
        m_items.push_back(std::move(item));
    }
    void NewLine(int emptyLineHeight) {
        // A line with no items takes the given height, so a blank line between hard breaks is as
        // tall as the font; a 12-pixel item on a 20-pixel line sits 4 pixels down.
        const int height = m_lineStart == m_items.size() ? emptyLineHeight : m_lineHeight;
        for (size_t i = m_lineStart; i < m_items.size(); ++i) {
            QRect& rect = m_items[i].rect;
            rect.moveTop(m_y + (height - rect.height()) / 2);
        }
        m_y += height + m_lineSpace;
        m_x = 0;
        m_lineHeight = 0;
        m_lineStart = m_items.size();
    }
    void Finish() {
        if (m_lineStart < m_items.size()) NewLine(0);
    }

  private:
    std::vector<MarkupLayoutItem>& m_items;
    int m_width;
    int m_lineSpace;
    int m_x = 0;
    int m_y = 0;
    int m_lineHeight = 0;
    size_t m_lineStart = 0;
};

// How many leading characters of the text fit into the room.
size_t FittingLength(const QFontMetrics& metrics, std::wstring_view text, int room) {
    int width = 0;
    size_t fit = 0;
    while (fit < text.size()) {
        const int advance = metrics.horizontalAdvance(Ucs4(text.substr(fit, 1)));
        if (width + advance > room) break;
        width += advance;
        ++fit;
    }
    return fit;
}

}  // namespace

MarkupLayout::MarkupLayout(const MarkupDocument& document, const MarkupPictureSource& pictures) {
    const bool singleLine = document.singleLine > 0;
    const int width = document.lineWidth > 0 ? document.lineWidth : INT_MAX;
    LineBuilder lines(m_items, width, document.lineSpace);
    bool full = false;  // a single line that reached its width takes nothing more

    for (const MarkupSpan& span : document.spans) {
        if (full) break;
        const MarkupStyle style = Resolve(document.global, span.style);
        const QFontMetrics metrics(MarkupFonts::FontFor(style));

        MarkupLayoutItem base;
        base.link = span.link;
        base.style = style;
        base.hoverColor = span.hoverColor;
        // An unset underline key means 1, which PaintText draws only while the link is hovered or
        // pressed.
        base.underline = span.underline.value_or(1);
        base.linkColorMode = span.linkColorMode;

        if (span.picture.kind != MarkupPicture::Kind::None || span.IsButton()) {
            MarkupLayoutItem box = base;
            box.type = MarkupLayoutItem::Type::Picture;
            box.picture = span.picture;
            box.button = span.IsButton();
            box.text = Ucs4(span.buttonText.value_or(L""));
            QSize size;
            // The box takes the rest face's size, which for p5 is a quarter of the picture's
            // width; with no picture the size stays empty and faceHeight stays 0.
            if (const QImage* picture = pictures.PictureOf(PictureIdFor(span.picture, LinkFace::Normal)))
                size = FaceRect(*picture, span.picture).size();
            const int faceHeight = size.height();
            // A button with no face gets the font height plus 6 as its height.
            if (box.button && size.isEmpty()) size.setHeight(metrics.height() + 6);
            // Without a width of its own a button is as wide as its face, or as its label with
            // room on both sides when that is wider.
            if (box.button && (!box.text.isEmpty() || size.width() == 0))
                size.setWidth(
                    std::max(size.width(), metrics.horizontalAdvance(box.text) + 2 * kLabelPadding));
            // btn_width and btn_height override whatever was derived: a 40-pixel label gives a
            // width of 52 with padding, but a set width of 30 wins.
            if (span.buttonWidth) size.setWidth(*span.buttonWidth);
            if (span.buttonHeight) size.setHeight(*span.buttonHeight);
            box.rect = QRect(QPoint(0, 0), size.expandedTo(QSize(0, 0)));
            // Label colours depend on the final box size, so they are settled only after both
            // overrides.
            if (box.button) SetLabelLooks(box, pictures);
            // A box that does not fit moves to a new line unless it would start that line; in
            // single-line mode it is never moved.
            if (!singleLine && !lines.LineEmpty() && box.rect.width() > lines.Room()) lines.NewLine(0);
            // A button made lower than its face stands centred on the line its face would fill,
            // so buttons of different heights drawn at one height share their middle.
            lines.Place(box, box.button ? faceHeight : 0);
        }

        std::wstring_view rest = span.text;
        while (!rest.empty() && !full) {
            const size_t breakAt = rest.find(L'\n');
            std::wstring_view piece = rest.substr(0, breakAt);
            rest = breakAt == std::wstring_view::npos ? std::wstring_view() : rest.substr(breakAt + 1);
            const bool hardBreak = breakAt != std::wstring_view::npos;
            // CR LF line ends leave a trailing CR on the piece, which is dropped here.
            if (!piece.empty() && piece.back() == L'\r') piece.remove_suffix(1);

            while (!piece.empty()) {
                MarkupLayoutItem item = base;
                QString text = Ucs4(piece);
                // In single-line mode the whole piece becomes one item and is then emptied, so a
                // hard break never opens a line; text wider than the room is cut or elided, and
                // that ends the layout.
                if (singleLine) {
                    const int room = lines.Room();
                    if (room != INT_MAX && metrics.horizontalAdvance(text) > room) {
                        // The room can be negative after an over-wide box, hence the clamp for
                        // elidedText.
                        text = document.singleLine == 2
                                   ? metrics.elidedText(text, Qt::ElideRight, std::max(room, 0))
                                   : Ucs4(piece.substr(0, FittingLength(metrics, piece, room)));
                        full = true;
                    }
                    piece = {};
                } else {
                    // MarkupLineBreak decides how much of the fitting prefix to take, and is told
                    // whether the line already has content; a 0 on a line with content sends the
                    // piece to a new line, and the loop tries again.
                    size_t fit = MarkupLineBreak::FirstLineLength(
                        piece, FittingLength(metrics, piece, lines.Room()), !lines.LineEmpty());
                    if (fit == 0 && !lines.LineEmpty()) {
                        lines.NewLine(metrics.height());
                        continue;
                    }
                    // On an empty line at least one character is taken, so a character wider than
                    // the whole width still moves the loop forward.
                    fit = std::max<size_t>(fit, 1);
                    text = Ucs4(piece.substr(0, fit));
                    piece.remove_prefix(fit);
                }
                item.text = text;
                item.rect = QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
                if (!text.isEmpty()) lines.Place(item, metrics.height());
                // What is left goes on a new line without its leading spaces.
                if (!piece.empty()) {
                    lines.NewLine(metrics.height());
                    while (!piece.empty() && piece.front() == L' ') piece.remove_prefix(1);
                }
            }
            // A hard break ends the line even when it is empty, giving it the font's height.
            if (hardBreak && !singleLine) lines.NewLine(metrics.height());
        }
    }
    lines.Finish();
    for (const MarkupLayoutItem& item : m_items) {
        m_bounds |= item.rect;
        m_paintBounds |= item.rect;
        if (item.text.isEmpty()) continue;
        const QFontMetrics metrics(MarkupFonts::FontFor(item.style));
        // Text glyph boxes are measured from the baseline, so they are moved to top plus ascent,
        // where PaintText draws; labels are measured in their box with the flags PaintPicture
        // uses.
        if (item.type == MarkupLayoutItem::Type::Text)
            m_paintBounds |= metrics.boundingRect(item.text).translated(item.rect.left(),
                                                                        item.rect.top() + metrics.ascent());
        else
            m_paintBounds |= metrics.boundingRect(item.rect, kLabelFlags, item.text);
    }
}

// Each face starts from the style's colours and keeps them when it has no picture, the label is
// empty or the box has no area. Otherwise the face is drawn offscreen at the box size and the
// label's ink rectangle for that face is found. ReadableColor::On then fits the label colour, and
// any hover colour, to the darkest and lightest opaque pixels under that rectangle.
void MarkupLayout::SetLabelLooks(MarkupLayoutItem& box, const MarkupPictureSource& pictures) {
    const QRect target(QPoint(0, 0), box.rect.size());
    const QFontMetrics metrics(MarkupFonts::FontFor(box.style));
    for (int f = 0; f < kFaceCount; ++f) {
        const LinkFace face = static_cast<LinkFace>(f);
        box.labelColors[f] = box.style.color;
        box.hoverColors[f] = box.hoverColor;
        const QImage* picture = pictures.PictureOf(PictureIdFor(box.picture, face));
        if (!picture || box.text.isEmpty() || target.isEmpty()) continue;
        QImage drawn(target.size(), QImage::Format_ARGB32);
        // Starting transparent leaves every pixel the face does not cover below the opacity
        // threshold, so Backdrop skips those pixels.
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        DrawFace(painter, *picture, box, target, face);
        painter.end();
        // Glyphs are drawn a pixel past the box their metrics give (hinting rounds them out).
        const QRect ink =
            metrics.boundingRect(LabelRect(target, face), kLabelFlags, box.text).adjusted(-1, -1, 1, 1);
        if (const auto behind = Backdrop(drawn, ink)) {
            box.labelColors[f] = ReadableColor::On(box.style.color, behind->first, behind->second);
            if (box.hoverColor)
                box.hoverColors[f] = ReadableColor::On(*box.hoverColor, behind->first, behind->second);
        }
    }
}

QRect MarkupLayout::LabelRect(const QRect& target, LinkFace face) {
    // A pressed button's label sinks by a pixel with its face.
    return face == LinkFace::Pressed ? target.translated(0, 1) : target;
}

void MarkupLayout::DrawFace(QPainter& painter, const QImage& picture, const MarkupLayoutItem& item,
                            const QRect& target, LinkFace face) {
    QRect source = FaceRect(picture, item.picture);
    // For p5 the frame follows the face's value: a 200-pixel-wide picture has 50-pixel frames, and
    // Pressed (2) reads from x 100.
    if (item.picture.kind == MarkupPicture::Kind::Faces)
        source.moveLeft(source.width() * static_cast<int>(face));
    // A face already at the target size is copied pixel for pixel; a button's face is stretched in
    // nine slices that keep 5-pixel corners, and any other picture is scaled smoothly.
    if (source.size() == target.size()) {
        painter.drawImage(target.topLeft(), picture, source);
    } else if (item.button) {
        NineSlice::Draw(painter, picture, source, target,
                        QMargins(kButtonCorner, kButtonCorner, kButtonCorner, kButtonCorner));
    } else {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, picture, source);
        painter.restore();
    }
}

bool MarkupLayout::HitsLink(const QPoint& point) const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const MarkupLayoutItem& item) { return item.link && item.rect.contains(point); });
}

QRect MarkupLayout::FaceRect(const QImage& picture, const MarkupPicture& spec) {
    if (spec.kind != MarkupPicture::Kind::Faces) return picture.rect();
    // This uses integer division: a 201-pixel-wide picture gives 50-pixel faces, and its last
    // column is never shown.
    return QRect(0, 0, picture.width() / kFaceCount, picture.height());
}

// p3 ids keep their written order of hover, rest, pressed; Chosen falls to the default branch and
// shows the pressed picture. Other kinds use the first id for every face.
int MarkupLayout::PictureIdFor(const MarkupPicture& spec, LinkFace face) {
    if (spec.kind != MarkupPicture::Kind::PerState) return spec.ids[0];
    switch (face) {
        case LinkFace::Hover:
            return spec.ids[0];
        case LinkFace::Normal:
            return spec.ids[1];
        default:
            return spec.ids[2];
    }
}

void MarkupLayout::Paint(QPainter& painter, const QPoint& origin, LinkFace face,
                         const MarkupPictureSource& pictures) const {
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const MarkupLayoutItem& item : m_items) {
        // Items outside a link always show their rest face, whatever face the caller asks for.
        const LinkFace itemFace = item.link ? face : LinkFace::Normal;
        if (item.type == MarkupLayoutItem::Type::Picture)
            PaintPicture(painter, item, origin, itemFace, pictures);
        else
            PaintText(painter, item, origin, itemFace);
    }
    painter.restore();
}

void MarkupLayout::PaintPicture(QPainter& painter, const MarkupLayoutItem& item, const QPoint& origin,
                                LinkFace face, const MarkupPictureSource& pictures) const {
    const QRect target = item.rect.translated(origin);
    if (const QImage* picture = pictures.PictureOf(PictureIdFor(item.picture, face)))
        DrawFace(painter, *picture, item, target, face);
    if (!item.text.isEmpty()) {
        const int f = static_cast<int>(face);
        // Buttons use the colours settled per face at layout time, and other pictures use the
        // plain style colours. The hover colour replaces them on Hover and Pressed, and on Chosen
        // only when linkColorMode is 1.
        QRgb color = item.button ? item.labelColors[f] : item.style.color;
        const std::optional<QRgb> hover = item.button ? item.hoverColors[f] : item.hoverColor;
        if (item.link && hover &&
            (face == LinkFace::Hover || face == LinkFace::Pressed ||
             (face == LinkFace::Chosen && item.linkColorMode == 1)))
            color = *hover;
        painter.setFont(MarkupFonts::FontFor(item.style));
        painter.setPen(QColor(color));
        painter.drawText(LabelRect(target, face), kLabelFlags, item.text);
    }
}

void MarkupLayout::PaintText(QPainter& painter, const MarkupLayoutItem& item, const QPoint& origin,
                             LinkFace face) const {
    const bool hot = face == LinkFace::Hover || face == LinkFace::Pressed;
    QRgb color = item.style.color;
    if (item.hoverColor && (hot || (face == LinkFace::Chosen && item.linkColorMode == 1)))
        color = *item.hoverColor;
    QFont font = MarkupFonts::FontFor(item.style);
    // Underline 2 always underlines a link, 1 does so only while it is hot, and any other value
    // never does; text outside a link is never underlined.
    font.setUnderline(item.link && (item.underline == 2 || (item.underline == 1 && hot)));
    painter.setFont(font);
    painter.setPen(QColor(color));
    const QFontMetrics metrics(font);
    const QRect target = item.rect.translated(origin);
    painter.drawText(QPoint(target.left(), target.top() + metrics.ascent()), item.text);
}
