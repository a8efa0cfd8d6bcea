#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QRect>
#include <QString>

#include "MarkupDocument.h"
#include "MarkupFonts.h"

class QImage;
class QPainter;

// The faces a link shows: at rest, under the mouse, pressed, and held chosen.
enum class LinkFace { Normal = 0, Hover = 1, Pressed = 2, Chosen = 3 };

// Where the layout finds the pictures the markup names by id.
class MarkupPictureSource {
  public:
    virtual ~MarkupPictureSource() = default;
    // The picture at its drawn size, or null when there is no such picture.
    virtual const QImage* PictureOf(int id) const = 0;
};

// One placed part of a laid-out markup string, relative to the string's origin.
struct MarkupLayoutItem {
    enum class Type { Text, Picture };
    Type type = Type::Text;
    QRect rect;
    bool link = false;
    MarkupStyle style;
    QString text;  // the text, or a button's label
    MarkupPicture picture;
    bool button = false;
    // A button's label and hover colours as they read on each of its faces (index: LinkFace).
    std::array<QRgb, 4> labelColors{};
    std::array<std::optional<QRgb>, 4> hoverColors{};
    std::optional<QRgb> hoverColor;
    int underline = 1;
    int linkColorMode = 0;
};

// Lays a parsed markup string out once, then draws and hit-tests the same layout.
// A "p5" picture holds its four faces (rest, hover, pressed, chosen) side by side in
// equal frames; a "p3" names one picture per state; a "p" picture has one face.
// Buttons stretch their face in nine slices to btn_width x btn_height and centre the label;
// a button lower than its face stands centred on the height of the face. A label, and its
// hover colour, is made to read (ReadableColor) on the part of each face it is drawn on.
class MarkupLayout {
  public:
    static constexpr int kFaceCount = 4;

    MarkupLayout() = default;
    MarkupLayout(const MarkupDocument& document, const MarkupPictureSource& pictures);

    const std::vector<MarkupLayoutItem>& Items() const { return m_items; }
    // The union of every item, relative to the origin.
    QRect Bounds() const { return m_bounds; }
    // Everything the layout paints, glyphs that reach past their line included.
    QRect PaintBounds() const { return m_paintBounds; }
    bool HitsLink(const QPoint& point) const;
    void Paint(QPainter& painter, const QPoint& origin, LinkFace face,
               const MarkupPictureSource& pictures) const;

    // The part of a picture that shows a face.
    static QRect FaceRect(const QImage& picture, const MarkupPicture& spec);
    static int PictureIdFor(const MarkupPicture& spec, LinkFace face);

  private:
    static constexpr int kLabelFlags = Qt::AlignCenter | Qt::TextSingleLine;

    static void SetLabelLooks(MarkupLayoutItem& box, const MarkupPictureSource& pictures);
    static QRect LabelRect(const QRect& target, LinkFace face);
    // A picture's face over the target: as it is, or stretched (a button's in nine slices).
    static void DrawFace(QPainter& painter, const QImage& picture, const MarkupLayoutItem& item,
                         const QRect& target, LinkFace face);
    void PaintPicture(QPainter& painter, const MarkupLayoutItem& item, const QPoint& origin, LinkFace face,
                      const MarkupPictureSource& pictures) const;
    void PaintText(QPainter& painter, const MarkupLayoutItem& item, const QPoint& origin,
                   LinkFace face) const;

    std::vector<MarkupLayoutItem> m_items;
    QRect m_bounds;
    QRect m_paintBounds;
};
