#pragma once

#include <QMargins>
#include <QRect>

class QImage;
class QPainter;

// Draws a picture stretched to a rectangle in nine parts: the corners keep their size, the
// edges stretch along their side and the centre both ways, so frames and rounded buttons
// stay crisp at any size. Margins larger than the target shrink evenly.
class NineSlice {
public:
    static void Draw(QPainter& painter, const QImage& picture, const QRect& target, const QMargins& slices);
    // The same from one part of the picture, for a face of a strip of button faces.
    static void Draw(QPainter& painter, const QImage& picture, const QRect& source, const QRect& target,
                     const QMargins& slices);
};
