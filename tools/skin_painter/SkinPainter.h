#pragma once

#include <functional>
#include <map>

#include <QImage>
#include <QRect>

class QPainter;

// Draws every picture and icon of the client's skin. Pictures that hold link faces
// (the "p5" pictures) are four equal frames side by side: rest, hover, pressed, chosen.
class SkinPainter {
public:
    enum class Face { Rest = 0, Hover = 1, Pressed = 2, Chosen = 3 };
    using FacePainter = std::function<void(QPainter&, const QRect&, Face)>;

    // Resource id to picture, for the type "PNG" and for the type "ICON".
    std::map<int, QImage> Pictures() const;
    std::map<int, QImage> Icons() const;

private:
    static QImage Faces(QSize face, const FacePainter& paint);
    static void ButtonFace(QPainter& painter, const QRectF& rect, Face face, double radius);
    // The face of the one button that stands lit at rest: light, under a dark label.
    static void LitButtonFace(QPainter& painter, const QRectF& rect, Face face, double radius);
    static void PaleButtonFace(QPainter& painter, const QRectF& rect, Face face, double radius);
    static void GlyphButton(QPainter& painter, const QRect& rect, Face face, const std::function<void(QPainter&, const QRectF&, const QColor&)>& glyph);
    static void CaptionButton(QPainter& painter, const QRect& rect, Face face, bool danger,
                              const std::function<void(QPainter&, const QRectF&)>& glyph);

    static QImage Frame();
    static QImage Bar();
    static QImage DialogFrame();
    static QImage Progress();
    static QImage Splash();
    static QImage DefaultPicture();
    static QImage CellFrame(bool hot);
    static QImage Line(int width, int height, bool header);
    static QImage FolderIcon();
    static QImage CheckBox();
    static QImage AppIcon(int trayFrame);  // -1: the window icon
};
