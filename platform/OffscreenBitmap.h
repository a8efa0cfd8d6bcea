#pragma once

#include <QImage>
#include <QRgb>

class QMargins;
class QPainter;
class QRect;
class QSize;

// A window's composed background: a 32-bit ARGB bitmap that is built when the window is
// made or resized and copied in its paint handler, so painting never recomposes it.
class OffscreenBitmap {
public:
    OffscreenBitmap() = default;
    explicit OffscreenBitmap(const QSize& size);

    // Starts again at the size, fully transparent.
    void Reset(const QSize& size);
    bool IsNull() const { return m_image.isNull(); }
    QSize Size() const { return m_image.size(); }
    const QImage& Image() const { return m_image; }

    void FillColor(const QRect& band, QRgb color);
    // A vertical linear gradient over the band, from the top colour to the bottom colour.
    void FillVerticalGradient(const QRect& band, QRgb top, QRgb bottom);
    // The outline of the rectangle with a pen of that width centred on its edges.
    void DrawFrame(const QRect& rect, QRgb color, double penWidth);
    void DrawImage(const QImage& picture, const QRect& target);
    void DrawNineSlice(const QImage& picture, const QRect& target, const QMargins& slices);

    // The copy in the paint handler: the dirty part over an opaque backdrop colour, so the
    // window's transparent corners do not show what lay beneath it.
    void Blit(QPainter& painter, const QRect& dirty, QRgb backdrop = 0xff000000) const;

private:
    QImage m_image;
};
