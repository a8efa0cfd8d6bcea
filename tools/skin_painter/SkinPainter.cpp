/*
 * Paints every skin bitmap of the client with QPainter into transparent premultiplied-ARGB images.
 * Pictures() and Icons() return these in maps keyed by number. Multi-state controls are built by
 * Faces, which lays kFaces faces side by side in one strip and hands each face's rectangle to a
 * painter callback; the button helpers it calls index four-entry tables by the face's value. Small
 * helpers set anti-aliasing, build vertical gradients and tab shapes, and draw the shared wordmark
 * and emblem, with colours from SkinPalette. Rectangles drawn with one-pixel pens are inset by
 * half a pixel so their lines land on whole pixels.
 */
#include "SkinPainter.h"

#include <cmath>

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "SkinPalette.h"

using namespace SkinPalette;

namespace {

// This is the number of faces per strip. Every state table below holds this many entries, one per
// face value from 0.
constexpr int kFaces = 4;
const QString kFace = QStringLiteral("WenQuanYi Zen Hei");

// The colour is taken by value, so the caller's colour keeps its own alpha.
QColor Alpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

QImage Blank(int width, int height) {
    // The image is cleared to transparent, so pixels no fill touches stay see-through in the skin.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void Smooth(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// The gradient runs down the rect's left edge, with the top colour at its top and the bottom
// colour at its bottom. Outside the rect the end colours continue.
QLinearGradient Vertical(const QRectF& rect, const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// A rectangle with only its top corners rounded: the shape of tabs.
QPainterPath TabPath(const QRectF& rect, double radius) {
    // The corners are quadratic curves with the corner itself as control point, not circular arcs.
    // The bottom edge closes straight.
    QPainterPath path;
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.left(), rect.top() + radius);
    path.quadTo(rect.left(), rect.top(), rect.left() + radius, rect.top());
    path.lineTo(rect.right() - radius, rect.top());
    path.quadTo(rect.right(), rect.top(), rect.right(), rect.top() + radius);
    path.lineTo(rect.right(), rect.bottom());
    path.closeSubpath();
    return path;
}

// The same with the bottom corners rounded: buttons hanging from the window's top edge.
QPainterPath HangingPath(const QRectF& rect, double radius) {
    // Mirrors the tab across the rect's horizontal middle: y becomes top + bottom - y, so the
    // rounded top corners become rounded bottom corners in the same rect.
    QTransform flip;
    flip.translate(0, rect.top() + rect.bottom());
    flip.scale(1, -1);
    return flip.map(TabPath(rect, radius));
}

// The text is turned into a path. A translucent black copy is drawn 1.5 pixels lower as a shadow.
// Then the path is filled with a white-to-bright-cyan gradient over its own bounding box, so the
// gradient spans the glyphs at any pixel size.
void Wordmark(QPainter& painter, const QPointF& baseline, int pixelSize) {
    QFont font(kFace);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setLetterSpacing(QFont::PercentageSpacing, 104);
    QPainterPath path;
    path.addText(baseline, font, QStringLiteral("Orbelle"));
    const QRectF box = path.boundingRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Alpha(Qt::black, 90));
    painter.drawPath(path.translated(0, 1.5));
    painter.setBrush(Vertical(box, kWhite, kCyanBright));
    painter.drawPath(path);
}

// The emblem: a ring around a play mark on a glossy rounded square.
void Emblem(QPainter& painter, const QRectF& rect) {
    // Saving and restoring the painter leaves the caller's pen, brush and hints unchanged
    // afterwards.
    painter.save();
    Smooth(painter);
    // The corner radius is 22% of the width: 6.6 pixels on the 30-pixel frame emblem.
    const double r = rect.width() * 0.22;
    painter.setPen(QPen(Alpha(Qt::black, 120), std::max(1.0, rect.width() / 32)));
    painter.setBrush(Vertical(rect, QColor(0x27, 0xc4, 0xf0), QColor(0x00, 0x4f, 0x86)));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    QPainterPath gloss;
    // The gloss covers roughly the top 48% of the square, inset by 1.5, and fades from translucent
    // white.
    gloss.addRoundedRect(rect.adjusted(1.5, 1.5, -1.5, -rect.height() * 0.52), r * 0.8, r * 0.8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Vertical(rect, Alpha(kWhite, 110), Alpha(kWhite, 10)));
    painter.drawPath(gloss);

    const QPointF c = rect.center();
    const double ring = rect.width() * 0.30;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kWhite, rect.width() * 0.085, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. Starting
    // at 60 and spanning 300 leaves the ring's gap between 0 and 60 degrees, at the upper right.
    painter.drawArc(QRectF(c.x() - ring, c.y() - ring, ring * 2, ring * 2), 60 * 16, 300 * 16);
    // The play triangle is 1.7t wide and 2t tall, with t being 14% of the width. Its tip sits t to
    // the right of centre.
    const double t = rect.width() * 0.14;
    QPainterPath play;
    play.moveTo(c.x() - t * 0.7, c.y() - t);
    play.lineTo(c.x() + t * 1.0, c.y());
    play.lineTo(c.x() - t * 0.7, c.y() + t);
    play.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kWhite);
    painter.drawPath(play);
    painter.restore();
}

// Holds a face's two gradient ends and its one-pixel border colour.
struct ButtonLook {
    QColor top, bottom, border;
};

void DrawButton(QPainter& painter, const QRectF& rect, const ButtonLook& look, bool highlight,
                double radius) {
    // The half-pixel inset puts the one-pixel border on whole pixels.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(look.border, 1));
    painter.setBrush(Vertical(box, look.top, look.bottom));
    painter.drawRoundedRect(box, radius, radius);
    // The highlight is a faint line one row below the top, running between the corners' ends.
    if (highlight) {
        painter.setPen(QPen(Alpha(kWhite, 45), 1));
        painter.drawLine(QPointF(box.left() + radius, box.top() + 1),
                         QPointF(box.right() - radius, box.top() + 1));
    }
}

// A lit face (the chosen tab, the one button that stands out) is light under a dark label.
// Every face keeps the part behind its label either dark enough for a white label or light
// enough for a black one to read at 7:1.
const ButtonLook kLit{QColor(0x8f, 0xe0, 0xf8), QColor(0x3b, 0xb8, 0xe2), QColor(0xc4, 0xf0, 0xfd)};
const ButtonLook kLitHover{QColor(0xb5, 0xec, 0xfb), QColor(0x62, 0xcb, 0xee), QColor(0xff, 0xff, 0xff)};
// Pressed swaps kLit's gradient ends, so the face looks sunk.
const ButtonLook kLitPressed{QColor(0x3b, 0xb8, 0xe2), QColor(0x8f, 0xe0, 0xf8), QColor(0x8f, 0xe0, 0xf8)};

}  // namespace

QImage SkinPainter::Faces(QSize face, const FacePainter& paint) {
    // The strip is kFaces times the face width: a 16 by 16 check box gives a 64 by 16 image.
    QImage image = Blank(face.width() * kFaces, face.height());
    QPainter painter(&image);
    Smooth(painter);
    for (int i = 0; i < kFaces; ++i) {
        const QRect rect(QPoint(face.width() * i, 0), face);
        painter.save();
        // Clipping to the face's cell keeps a callback from painting into its neighbours. Save and
        // restore drop the clip, and any pen or brush the callback set, before the next face.
        painter.setClipRect(rect);
        paint(painter, rect, static_cast<Face>(i));
        painter.restore();
    }
    return image;
}

void SkinPainter::ButtonFace(QPainter& painter, const QRectF& rect, Face face, double radius) {
    // Under the mouse the face lights its border and lifts a little, staying dark.
    static const ButtonLook looks[] = {
        {QColor(0x1d, 0x52, 0x7f), QColor(0x0b, 0x2b, 0x4b), QColor(0x3a, 0x76, 0xa2)},
        {QColor(0x1f, 0x5d, 0x8c), QColor(0x10, 0x3f, 0x68), QColor(0x62, 0xb6, 0xe2)},
        {QColor(0x08, 0x24, 0x3e), QColor(0x15, 0x48, 0x73), QColor(0x2b, 0x62, 0x8c)},
        kLit,
    };
    // The third look reverses the gradient, darker at the top, and the fourth is kLit. Every face
    // except Face::Pressed gets the highlight line.
    DrawButton(painter, rect, looks[static_cast<int>(face)], face != Face::Pressed, radius);
}

void SkinPainter::LitButtonFace(QPainter& painter, const QRectF& rect, Face face, double radius) {
    // Indices 0 and 3 both use kLit, so those two faces are drawn alike.
    static const ButtonLook looks[] = {kLit, kLitHover, kLitPressed, kLit};
    DrawButton(painter, rect, looks[static_cast<int>(face)], face != Face::Pressed, radius);
}

void SkinPainter::PaleButtonFace(QPainter& painter, const QRectF& rect, Face face, double radius) {
    // Every face but Chosen is drawn as an ordinary dark button face.
    if (face != Face::Chosen) {
        ButtonFace(painter, rect, face, radius);
        return;
    }
    // The chosen page: a light face under the dark active digit.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(0x8c, 0xd2, 0xee), 1));
    painter.setBrush(Vertical(box, kPale, kPaleShade));
    painter.drawRoundedRect(box, radius, radius);
}

void SkinPainter::GlyphButton(QPainter& painter, const QRect& rect, Face face,
                              const std::function<void(QPainter&, const QRectF&, const QColor&)>& glyph) {
    // The circle is inset one pixel so its border stays inside the 20 by 20 faces that use it.
    const QRectF circle = QRectF(rect).adjusted(1, 1, -1, -1);
    static const QColor fills[] = {QColor(0x12, 0x3a, 0x60), QColor(0x1f, 0x6a, 0x9c),
                                   QColor(0x08, 0x22, 0x3b), QColor(0x06, 0x8c, 0xbb)};
    static const QColor borders[] = {QColor(0x3f, 0x7b, 0xa6), QColor(0x6b, 0xc4, 0xec),
                                     QColor(0x2b, 0x5e, 0x86), QColor(0x7a, 0xd6, 0xf5)};
    const int i = static_cast<int>(face);
    painter.setPen(QPen(borders[i], 1));
    // Each fill is lightened by a quarter at the top of the gradient.
    painter.setBrush(Vertical(circle, fills[i].lighter(125), fills[i]));
    painter.drawEllipse(circle);
    // Only the resting face draws its glyph in pale blue; the others use white.
    glyph(painter, circle, face == Face::Rest ? QColor(0xd9, 0xec, 0xf7) : kWhite);
}

void SkinPainter::CaptionButton(QPainter& painter, const QRect& rect, Face face, bool danger,
                                const std::function<void(QPainter&, const QRectF&)>& glyph) {
    // There is no inset at the top, so the hover shape meets the top edge; HangingPath rounds only
    // its bottom corners.
    const QRectF box = QRectF(rect).adjusted(0.5, 0, -0.5, -0.5);
    // At rest and when chosen, only the glyph is drawn, over whatever lies behind it.
    if (face == Face::Hover || face == Face::Pressed) {
        const QColor base = danger ? kWarn : QColor(0x3b, 0x86, 0xbd);
        // Pressed darkens the base at both ends, the top more. Hover lightens the top and slightly
        // darkens the bottom. A danger button starts from kWarn instead of blue.
        const QColor top = face == Face::Pressed ? base.darker(140) : base.lighter(115);
        const QColor bottom = face == Face::Pressed ? base.darker(115) : base.darker(110);
        painter.setPen(QPen(Alpha(kWhite, 60), 1));
        painter.setBrush(Vertical(box, top, bottom));
        painter.drawPath(HangingPath(box, 4));
    }
    painter.setPen(QPen(face == Face::Rest || face == Face::Chosen ? QColor(0xcf, 0xe3, 0xf1) : kWhite, 1.6,
                        Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // Glyphs draw with the pen set just above, inside a rect moved one pixel up.
    glyph(painter, QRectF(rect).adjusted(0, -1, 0, -1));
}

QImage SkinPainter::Frame() {
    // The bands add up to the image: 75 top rows, 515 body rows from 75 to 589 and 40 status rows
    // from 590, 630 in all. Across, 5 + 960 + 5 = 970.
    const int w = 970, h = 630;
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Smooth(painter);
    // Top band: title, logo and class buttons; horizontally even but for the logo.
    painter.fillRect(QRect(0, 0, w, 75),
                     Vertical(QRectF(0, 0, w, 75), QColor(0x0e, 0x44, 0x74), QColor(0x04, 0x1c, 0x35)));
    painter.fillRect(QRect(0, 0, w, 1), QColor(0x4b, 0x8d, 0xbd));
    // Rows 73 and 74 close the top band: a cyan line over a near-black one.
    painter.fillRect(QRect(0, 73, w, 1), Alpha(kCyan, 200));
    painter.fillRect(QRect(0, 74, w, 1), QColor(0x02, 0x0b, 0x16));
    // The body between the frame's edges.
    painter.fillRect(QRect(5, 75, 960, 515),
                     Vertical(QRectF(0, 75, w, 515), QColor(0x0b, 0x29, 0x48), kNavyDeep));
    // Side edges.
    for (int x : {0, w - 5}) {
        // Each side edge is 5 columns wide. Its inner column (4 or 965) gets a dark line and its
        // outer column (0 or 969) the outline.
        painter.fillRect(QRect(x, 75, 5, 515), QColor(0x0a, 0x2e, 0x50));
        painter.fillRect(QRect(x == 0 ? 4 : w - 5, 75, 1, 515), QColor(0x02, 0x0b, 0x16));
        painter.fillRect(QRect(x == 0 ? 0 : w - 1, 0, 1, h), QColor(0x01, 0x07, 0x0f));
    }
    // Bottom band: the status line.
    painter.fillRect(QRect(0, 590, w, 40),
                     Vertical(QRectF(0, 590, w, 40), QColor(0x07, 0x24, 0x40), QColor(0x02, 0x0d, 0x1a)));
    painter.fillRect(QRect(0, 590, w, 1), kOutline);
    painter.fillRect(QRect(0, h - 1, w, 1), QColor(0x01, 0x07, 0x0f));
    painter.fillRect(QRect(0, 0, 1, h), QColor(0x01, 0x07, 0x0f));
    painter.fillRect(QRect(w - 1, 0, 1, h), QColor(0x01, 0x07, 0x0f));
    // Logo.
    Emblem(painter, QRectF(14, 12, 30, 30));
    Wordmark(painter, QPointF(51, 35), 21);
    return image;
}

QImage SkinPainter::Bar() {
    // A 64 by 32 tile: a vertical gradient with a light top row and a dark bottom row.
    QImage image = Blank(64, 32);
    QPainter painter(&image);
    painter.fillRect(image.rect(),
                     Vertical(QRectF(image.rect()), QColor(0x17, 0x4a, 0x75), QColor(0x0a, 0x29, 0x47)));
    painter.fillRect(QRect(0, 0, 64, 1), QColor(0x3c, 0x7c, 0xab));
    painter.fillRect(QRect(0, 31, 64, 1), QColor(0x03, 0x12, 0x24));
    return image;
}

QImage SkinPainter::DialogFrame() {
    // Read by the windows in parts: title band rows 0-24, tab column 0-115, the content
    // colour at (116, 50), right border 118-122, bottom border rows 50-56. The windows draw
    // their title at y 10; its glyphs fill rows 9 to 20, so the lit strip of the band runs
    // from row 4 under a dark top edge, and the title stands in its middle.
    QImage image = Blank(123, 57);
    QPainter painter(&image);
    // Everything starts as kPanel. The fills below leave only columns 116-117 of rows 25-50 with
    // it, including the sample at (116, 50).
    painter.fillRect(image.rect(), kPanel);
    painter.fillRect(QRect(0, 0, 123, 4),
                     Vertical(QRectF(0, 0, 123, 4), QColor(0x01, 0x0b, 0x18), kNavyDeep));
    // Rows 4-24 are the 21-row lit strip from kNavyTitle to kCyan, with a light first row and a
    // dark last row.
    painter.fillRect(QRect(0, 4, 123, 21), Vertical(QRectF(0, 4, 123, 21), kNavyTitle, kCyan));
    painter.fillRect(QRect(0, 4, 123, 1), QColor(0x3f, 0xa9, 0xd6));
    painter.fillRect(QRect(0, 24, 123, 1), QColor(0x02, 0x2a, 0x47));
    // Rows 25-56 of columns 0-115 form the tab column, with its outline at column 115.
    painter.fillRect(QRect(0, 25, 116, 32), kPanelDark);
    painter.fillRect(QRect(115, 25, 1, 32), kOutline);
    painter.fillRect(QRect(118, 25, 5, 32), QColor(0x05, 0x17, 0x2b));
    // The bottom border starts one row down, so row 50 still holds the content colour.
    painter.fillRect(QRect(116, 51, 7, 6), QColor(0x05, 0x17, 0x2b));
    painter.fillRect(QRect(0, 51, 115, 6), QColor(0x05, 0x13, 0x24));
    painter.fillRect(QRect(116, 50, 2, 1), kPanel);
    // A one-pixel near-black outline closes the bottom, left and right.
    painter.fillRect(QRect(0, 56, 123, 1), QColor(0x01, 0x07, 0x0f));
    painter.fillRect(QRect(0, 0, 1, 57), QColor(0x01, 0x07, 0x0f));
    painter.fillRect(QRect(122, 0, 1, 57), QColor(0x01, 0x07, 0x0f));
    return image;
}

QImage SkinPainter::Progress() {
    // Caps at columns 0-1 and 8-9, the track at column 5, the fill at (3, 3) 1 x 7.
    QImage image = Blank(10, 14);
    QPainter painter(&image);
    // The top and left edges are dark and the bottom and right edges lighter, which gives an inset
    // track.
    const QColor outline(0x02, 0x10, 0x21);
    painter.fillRect(QRect(1, 0, 8, 14),
                     Vertical(QRectF(0, 0, 10, 14), QColor(0x05, 0x16, 0x29), QColor(0x10, 0x31, 0x50)));
    painter.fillRect(QRect(1, 0, 8, 1), outline);
    painter.fillRect(QRect(1, 13, 8, 1), QColor(0x2b, 0x5f, 0x85));
    painter.fillRect(QRect(0, 1, 1, 12), outline);
    painter.fillRect(QRect(9, 1, 1, 12), QColor(0x2b, 0x5f, 0x85));
    const QColor fill[7] = {QColor(0xa8, 0xee, 0xff), QColor(0x5c, 0xd6, 0xf6), QColor(0x1f, 0xba, 0xe6),
                            QColor(0x0a, 0xa4, 0xd4), QColor(0x06, 0x92, 0xc2), QColor(0x05, 0x82, 0xb0),
                            QColor(0x04, 0x72, 0x9c)};
    // Seven single pixels, from light at row 3 to dark at row 9, make the fill's one-column
    // sample.
    for (int y = 0; y < 7; ++y) painter.fillRect(QRect(3, 3 + y, 1, 1), fill[y]);
    return image;
}

QImage SkinPainter::Splash() {
    const int w = 278, h = 140;
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Smooth(painter);
    painter.fillRect(image.rect(), Vertical(QRectF(0, 0, w, h), QColor(0x0c, 0x3a, 0x66), kNavyDeep));
    // A cyan glow centred at (60, 20) fades to transparent over a radius of 170 pixels.
    QRadialGradient glow(QPointF(60, 20), 170);
    glow.setColorAt(0, Alpha(kCyan, 110));
    glow.setColorAt(1, Alpha(kCyan, 0));
    painter.fillRect(image.rect(), glow);
    // Orbits behind the wordmark.
    painter.setBrush(Qt::NoBrush);
    // Three ellipses around (236, 30); each step adds 18 to the horizontal radius and 11 to the
    // vertical one, and lowers alpha by 10: 38, 28, 18.
    for (int i = 0; i < 3; ++i) {
        painter.setPen(QPen(Alpha(kCyanBright, 38 - i * 10), 1.2));
        painter.drawEllipse(QPointF(236, 30), 34.0 + i * 18, 20.0 + i * 11);
    }
    Emblem(painter, QRectF(26, 24, 46, 46));
    Wordmark(painter, QPointF(84, 56), 30);
    QFont tagline(kFace);
    tagline.setPixelSize(12);
    painter.setFont(tagline);
    painter.setPen(QColor(0x9f, 0xc6, 0xdd));
    painter.drawText(QPointF(87, 74), QStringLiteral("小游戏  一点即玩"));
    // A one-row divider inset 26 pixels on each side, with a translucent black row under it.
    painter.fillRect(QRect(26, 88, w - 52, 1), Vertical(QRectF(0, 88, 1, 1), kOutline, kOutline));
    painter.fillRect(QRect(26, 89, w - 52, 1), Alpha(Qt::black, 80));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x01, 0x07, 0x0f), 1));
    // Two borders: a near-black outer one and a faint cyan one just inside it.
    painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    painter.setPen(QPen(Alpha(kCyanBright, 70), 1));
    painter.drawRect(QRectF(1.5, 1.5, w - 3, h - 3));
    return image;
}

QImage SkinPainter::DefaultPicture() {
    const int w = 320, h = 240;
    QImage image = Blank(w, h);
    QPainter painter(&image);
    Smooth(painter);
    painter.fillRect(image.rect(), kPictureDark);
    painter.setPen(QPen(QColor(0x2a, 0x31, 0x38), 1, Qt::DashLine));
    painter.setBrush(QColor(0x17, 0x1b, 0x1f));
    // A dashed rounded frame inset 12.5 pixels; the half pixel puts its one-pixel pen on whole
    // pixels.
    painter.drawRoundedRect(QRectF(12.5, 12.5, w - 25, h - 25), 10, 10);
    // A game pad.
    const QRectF pad(110, 70, 100, 58);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2e, 0x3a, 0x46));
    painter.drawRoundedRect(pad, 26, 26);
    painter.setBrush(QColor(0x17, 0x1b, 0x1f));
    // The two bars, both centred on (141, 95.5), cut a direction cross into the pad. The two
    // circles are its buttons.
    painter.drawRect(QRectF(130, 92, 22, 7));
    painter.drawRect(QRectF(137.5, 84.5, 7, 22));
    painter.drawEllipse(QPointF(180, 92), 5, 5);
    painter.drawEllipse(QPointF(192, 103), 5, 5);
    QFont font(kFace);
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(QColor(0x6d, 0x7c, 0x8a));
    painter.drawText(QRectF(0, 146, w, 24), Qt::AlignCenter, QStringLiteral("暂无图片"));
    return image;
}

QImage SkinPainter::CellFrame(bool hot) {
    QImage image = Blank(140, 120);
    QPainter painter(&image);
    Smooth(painter);
    // The cell's rounded outline is 139 by 119 on half-pixel coordinates inside the 140 by 120
    // image.
    const QRectF box(0.5, 0.5, 139, 119);
    if (hot) {
        painter.setPen(QPen(kCyan, 1));
        painter.setBrush(Vertical(box, Alpha(kCyan, 70), Alpha(kCyan, 25)));
    } else {
        painter.setPen(QPen(QColor(0x1f, 0x4a, 0x6e), 1));
        painter.setBrush(Alpha(kWhite, 8));
    }
    painter.drawRoundedRect(box, 6, 6);
    // The picture's place, framed.
    painter.setPen(QPen(hot ? Alpha(kCyanBright, 160) : QColor(0x07, 0x18, 0x2c), 1));
    painter.setBrush(kPictureDark);
    // The picture frame's inside is columns 10-129 and rows 10-99, 120 by 90 pixels, the size
    // GamePainter gives icons. The hot cell lights this frame too.
    painter.drawRect(QRectF(9.5, 9.5, 121, 91));
    return image;
}

QImage SkinPainter::Line(int width, int height, bool header) {
    QImage image = Blank(width, height);
    QPainter painter(&image);
    // Header lines are solid from the left, stay at full colour to 60% and fade to alpha 40 at the
    // right. Other lines rise from alpha 60 to full colour over the first 15% and fall back to 60
    // over the last 15%.
    QLinearGradient fade(0, 0, width, 0);
    const QColor color = header ? kCyan : QColor(0x24, 0x52, 0x78);
    fade.setColorAt(0, Alpha(color, header ? 255 : 60));
    fade.setColorAt(header ? 0.6 : 0.15, color);
    fade.setColorAt(header ? 1.0 : 0.85, header ? Alpha(color, 40) : color);
    if (!header) fade.setColorAt(1, Alpha(color, 60));
    painter.fillRect(QRect(0, 0, width, 1), fade);
    // Rows below the first are a translucent black shadow.
    if (height > 1) painter.fillRect(QRect(0, 1, width, height - 1), Alpha(Qt::black, 110));
    return image;
}

QImage SkinPainter::FolderIcon() {
    QImage image = Blank(16, 14);
    QPainter painter(&image);
    Smooth(painter);
    QPainterPath back;
    // The back piece has a tab on its top left. The front panel, lighter and with a yellow
    // gradient, covers its lower part.
    back.moveTo(1, 2.5);
    back.lineTo(6, 2.5);
    back.lineTo(7.5, 4);
    back.lineTo(14.5, 4);
    back.lineTo(14.5, 12.5);
    back.lineTo(1, 12.5);
    back.closeSubpath();
    painter.setPen(QPen(QColor(0x8a, 0x5c, 0x0c), 1));
    painter.setBrush(QColor(0xd9, 0x9a, 0x2b));
    painter.drawPath(back);
    painter.setBrush(Vertical(QRectF(0, 6, 16, 7), QColor(0xff, 0xd8, 0x72), QColor(0xf0, 0xb0, 0x3a)));
    painter.drawRect(QRectF(1, 6, 13.5, 6.5));
    return image;
}

QImage SkinPainter::CheckBox() {
    return Faces({16, 16}, [](QPainter& painter, const QRect& rect, Face face) {
        // Each face is a rounded box whose gradient is lightened by a fifth at the top. The tick
        // appears on Chosen in white and on Pressed at alpha 150.
        const QRectF box = QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5);
        static const QColor fills[] = {QColor(0x0a, 0x25, 0x40), QColor(0x12, 0x3b, 0x60),
                                       QColor(0x06, 0x6e, 0x98), QColor(0x08, 0x9c, 0xcc)};
        static const QColor borders[] = {QColor(0x5f, 0x8f, 0xb3), kCyanBright, kCyan,
                                         QColor(0x8a, 0xde, 0xf8)};
        const int i = static_cast<int>(face);
        painter.setPen(QPen(borders[i], 1));
        painter.setBrush(Vertical(box, fills[i].lighter(120), fills[i]));
        painter.drawRoundedRect(box, 2.5, 2.5);
        if (face == Face::Chosen || face == Face::Pressed) {
            QPainterPath tick;
            // The tick runs from the left middle down to near the bottom left, then up to the top
            // right.
            tick.moveTo(box.left() + 2.5, box.center().y() + 0.2);
            tick.lineTo(box.left() + 5.2, box.bottom() - 2.6);
            tick.lineTo(box.right() - 2.2, box.top() + 2.8);
            painter.setPen(QPen(face == Face::Chosen ? kWhite : Alpha(kWhite, 150), 1.9, Qt::SolidLine,
                                Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(tick);
        }
    });
}

QImage SkinPainter::AppIcon(int trayFrame) {
    // Drawn four times larger and reduced, so small sizes keep smooth edges.
    const int size = 32, scale = 4;
    QImage big = Blank(size * scale, size * scale);
    QPainter painter(&big);
    Smooth(painter);
    Emblem(painter, QRectF(4, 4, size * scale - 8, size * scale - 8));
    // A negative frame draws the emblem alone. Frames from 0 add a badge in the lower right, 15 of
    // the 32 units across.
    if (trayFrame >= 0) {
        // A download arrow that sinks a little further each frame, in a green badge.
        const double s = scale;
        const QRectF badge(17 * s, 17 * s, 15 * s, 15 * s);
        painter.setPen(QPen(QColor(0x0c, 0x4d, 0x23), s));
        painter.setBrush(Vertical(badge, QColor(0x6d, 0xe8, 0x8f), QColor(0x1f, 0x9e, 0x4a)));
        painter.drawEllipse(badge);
        // The arrow's offset is (frame - 2) * 0.9 icon pixels. Frame 0 sits 1.8 pixels up, frame 2
        // is centred and frame 4 sits 1.8 down; each step is 3.6 pixels in the 4x image.
        const double drop = (trayFrame - 2) * 0.9 * s;
        const QPointF c = badge.center() + QPointF(0, drop);
        QPainterPath arrow;
        arrow.moveTo(c.x() - 1.4 * s, c.y() - 4.2 * s);
        arrow.lineTo(c.x() + 1.4 * s, c.y() - 4.2 * s);
        arrow.lineTo(c.x() + 1.4 * s, c.y() - 0.4 * s);
        arrow.lineTo(c.x() + 3.6 * s, c.y() - 0.4 * s);
        arrow.lineTo(c.x(), c.y() + 3.6 * s);
        arrow.lineTo(c.x() - 3.6 * s, c.y() - 0.4 * s);
        arrow.lineTo(c.x() - 1.4 * s, c.y() - 0.4 * s);
        arrow.closeSubpath();
        // The clip, one icon pixel inside the badge's bounding square, cuts off the parts of the
        // arrow that sink past it.
        painter.setClipRect(badge.adjusted(s, s, -s, -s));
        painter.setPen(Qt::NoPen);
        painter.setBrush(kWhite);
        painter.drawPath(arrow);
    }
    // Ending the painter finishes all drawing in big before it is scaled with smooth filtering.
    painter.end();
    return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::map<int, QImage> SkinPainter::Pictures() const {
    std::map<int, QImage> pictures;
    pictures[301] = DefaultPicture();
    pictures[303] = Frame();
    pictures[304] = CheckBox();
    pictures[306] = Faces({20, 20}, [](QPainter& p, const QRect& r, Face f) {
        GlyphButton(p, r, f, [](QPainter& g, const QRectF& c, const QColor& color) {
            QPainterPath play;
            // Play glyph: a triangle with its tip 4.2 right of centre.
            play.moveTo(c.center() + QPointF(-2.6, -4));
            play.lineTo(c.center() + QPointF(4.2, 0));
            play.lineTo(c.center() + QPointF(-2.6, 4));
            play.closeSubpath();
            g.setPen(Qt::NoPen);
            g.setBrush(color);
            g.drawPath(play);
        });
    });
    pictures[307] = Faces({100, 28}, [](QPainter& p, const QRect& r, Face f) { LitButtonFace(p, r, f, 5); });
    pictures[308] = CellFrame(false);
    pictures[309] = CellFrame(true);
    // Wraps CaptionButton as a face callback. danger and glyph are captured by value, so the
    // returned callback keeps its own copies.
    auto caption = [](bool danger, std::function<void(QPainter&, const QRectF&)> glyph) {
        return
            [danger, glyph](QPainter& p, const QRect& r, Face f) { CaptionButton(p, r, f, danger, glyph); };
    };
    // Close button: a cross on the danger colours.
    pictures[311] = Faces({38, 20}, caption(true, [](QPainter& p, const QRectF& r) {
                              const QPointF c = r.center();
                              p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
                              p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
                          }));
    pictures[312] = Faces({27, 20}, caption(false, [](QPainter& p, const QRectF& r) {
                              p.drawRect(QRectF(r.center() + QPointF(-4.5, -4), QSizeF(9, 8)));
                              p.drawLine(r.center() + QPointF(-4.5, -2.6), r.center() + QPointF(4.5, -2.6));
                          }));
    pictures[313] = Faces({27, 20}, caption(false, [](QPainter& p, const QRectF& r) {
                              p.drawLine(r.center() + QPointF(-4.5, 3.5), r.center() + QPointF(4.5, 3.5));
                          }));
    pictures[314] = Faces({20, 20}, [](QPainter& p, const QRect& r, Face f) {
        GlyphButton(p, r, f, [](QPainter& g, const QRectF& c, const QColor& color) {
            g.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::FlatCap));
            // Eight spokes 45 degrees apart, from radius 3.2 to 6.0, around a ring of radius 3.6.
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                g.drawLine(c.center() + QPointF(std::cos(a), std::sin(a)) * 3.2,
                           c.center() + QPointF(std::cos(a), std::sin(a)) * 6.0);
            }
            g.setPen(QPen(color, 1.6));
            g.setBrush(Qt::NoBrush);
            g.drawEllipse(c.center(), 3.6, 3.6);
        });
    });
    pictures[315] = Faces({110, 34}, [](QPainter& p, const QRect& r, Face f) {
        const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, 0);
        // Chosen and pressed tabs take the lit gradients under a bright border. Hover and rest are
        // translucent white, hover brighter.
        if (f == Face::Chosen || f == Face::Pressed) {
            const ButtonLook& look = f == Face::Chosen ? kLit : kLitPressed;
            p.setPen(QPen(QColor(0x7a, 0xd6, 0xf5), 1));
            p.setBrush(Vertical(box, look.top, look.bottom));
        } else {
            p.setPen(QPen(f == Face::Hover ? Alpha(kCyanBright, 200) : Alpha(kWhite, 40), 1));
            p.setBrush(Vertical(box, Alpha(kWhite, f == Face::Hover ? 60 : 20),
                                Alpha(kWhite, f == Face::Hover ? 20 : 4)));
        }
        // The top corners are rounded with radius 6. The box is not inset at the bottom, so the
        // tab reaches the face's last row.
        p.drawPath(TabPath(box, 6));
    });
    pictures[316] = Faces({125, 24}, [](QPainter& p, const QRect& r, Face f) {
        const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, 0);
        // The tab is lit for both Chosen and Pressed, with kLit's gradient; on hover only the
        // border brightens.
        const bool lit = f == Face::Chosen || f == Face::Pressed;
        p.setPen(QPen(lit ? kCyanBright : f == Face::Hover ? Alpha(kCyanBright, 180) : kOutline, 1));
        p.setBrush(lit ? QBrush(Vertical(box, kLit.top, kLit.bottom))
                       : QBrush(Vertical(box, QColor(0x16, 0x44, 0x6c), QColor(0x0a, 0x27, 0x44))));
        p.drawPath(TabPath(box, 5));
    });
    pictures[317] = FolderIcon();
    pictures[318] = Faces({50, 23}, [](QPainter& p, const QRect& r, Face f) { ButtonFace(p, r, f, 4); });
    pictures[319] = Faces({20, 20}, [](QPainter& p, const QRect& r, Face f) {
        GlyphButton(p, r, f, [](QPainter& g, const QRectF& c, const QColor& color) {
            g.setPen(Qt::NoPen);
            g.setBrush(color);
            // Pause: two bars 2.6 wide and 8 tall, 1.8 apart.
            g.drawRect(QRectF(c.center() + QPointF(-3.5, -4), QSizeF(2.6, 8)));
            g.drawRect(QRectF(c.center() + QPointF(0.9, -4), QSizeF(2.6, 8)));
        });
    });
    pictures[320] = Bar();
    pictures[321] = Faces({24, 23}, [](QPainter& p, const QRect& r, Face f) { PaleButtonFace(p, r, f, 4); });
    pictures[322] = Progress();
    // 40 wide: drawn 255 pixels into the right panel's 296, it ends inside the panel.
    pictures[324] = Faces({40, 24}, [](QPainter& p, const QRect& r, Face f) {
        // Chosen is drawn as Hover, so this button never takes the third, pressed look as its
        // chosen face.
        ButtonFace(p, r, f == Face::Chosen ? Face::Hover : f, 5);
        const QPointF c = QRectF(r).center();
        p.setPen(QPen(kWhite, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // A magnifier: a ring of radius 5 up and left of centre, with a handle to the lower right.
        p.drawEllipse(c + QPointF(-1.5, -1.5), 5, 5);
        p.drawLine(c + QPointF(2.3, 2.3), c + QPointF(6, 6));
    });
    // Both lines are 500 pixels wide. The non-header line is one row; the header line is two, its
    // second row the shadow.
    pictures[325] = Line(500, 1, false);
    pictures[326] = Line(500, 2, true);
    pictures[328] = DialogFrame();
    pictures[329] = Splash();
    pictures[330] = Faces({20, 20}, [](QPainter& p, const QRect& r, Face f) {
        GlyphButton(p, r, f, [](QPainter& g, const QRectF& c, const QColor& color) {
            g.setPen(Qt::NoPen);
            g.setBrush(color);
            // Stop: a 7 by 7 square with slightly rounded corners.
            g.drawRoundedRect(QRectF(c.center() + QPointF(-3.5, -3.5), QSizeF(7, 7)), 1, 1);
        });
    });
    pictures[331] = Faces({100, 30}, [](QPainter& p, const QRect& r, Face f) {
        const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool lit = f == Face::Chosen || f == Face::Pressed;
        p.setPen(QPen(lit                ? QColor(0x7a, 0xd6, 0xf5)
                      : f == Face::Hover ? Alpha(kCyanBright, 170)
                                         : Alpha(kWhite, 28),
                      1));
        // Lit faces use the lit gradients; the others are translucent white, stronger on hover.
        if (lit) {
            const ButtonLook& look = f == Face::Chosen ? kLit : kLitPressed;
            p.setBrush(Vertical(box, look.top, look.bottom));
        } else
            p.setBrush(Vertical(box, Alpha(kWhite, f == Face::Hover ? 48 : 14),
                                Alpha(kWhite, f == Face::Hover ? 20 : 4)));
        p.drawRoundedRect(box, 5, 5);
    });
    pictures[332] = Faces({106, 30}, [](QPainter& p, const QRect& r, Face f) {
        const QRectF box = QRectF(r).adjusted(2.5, 2.5, -3.5, -2.5);
        // At rest, only a faint line under the box is drawn, with no face.
        if (f == Face::Rest) {
            p.setPen(QPen(Alpha(kWhite, 22), 1));
            p.drawLine(QPointF(box.left() + 4, box.bottom() + 2), QPointF(box.right() - 4, box.bottom() + 2));
            return;
        }
        // The tab's name is drawn over it in white, so even the chosen face stays dark.
        const bool lit = f == Face::Chosen;
        p.setPen(QPen(lit ? QColor(0x6f, 0xd0, 0xf2) : Alpha(kCyanBright, 120), 1));
        p.setBrush(lit ? QBrush(Vertical(box, QColor(0x0d, 0x5a, 0x84), QColor(0x07, 0x3d, 0x5c)))
                       : QBrush(Alpha(kCyan, f == Face::Pressed ? 110 : 60)));
        p.drawRoundedRect(box, 4, 4);
        // The chosen tab also gets a 3-pixel white marker along its left side.
        if (lit) p.fillRect(QRectF(box.left() + 1, box.top() + 4, 3, box.height() - 8), kWhite);
    });
    // 60 wide: the list pane puts it 65 pixels from its right edge.
    pictures[333] = Faces({60, 20}, [](QPainter& p, const QRect& r, Face f) { LitButtonFace(p, r, f, 4); });
    return pictures;
}

std::map<int, QImage> SkinPainter::Icons() const {
    std::map<int, QImage> icons;
    // 350 is the plain emblem; 351 to 355 are tray frames 0 to 4 with the sinking arrow.
    icons[350] = AppIcon(-1);
    for (int frame = 0; frame < 5; ++frame) icons[351 + frame] = AppIcon(frame);
    return icons;
}
