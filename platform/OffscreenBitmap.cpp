/*
 * Wraps a premultiplied ARGB QImage. Each drawing call opens its own painter for that call only,
 * so later calls paint over earlier ones. Blit copies the result into a window's painter.
 */
#include "OffscreenBitmap.h"

#include <QLinearGradient>
#include <QMargins>
#include <QPainter>
#include <QPen>

#include "NineSlice.h"

OffscreenBitmap::OffscreenBitmap(const QSize& size) { Reset(size); }

void OffscreenBitmap::Reset(const QSize& size) {
    m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are not initialised, so the image is cleared to transparent.
    m_image.fill(Qt::transparent);
}

void OffscreenBitmap::FillColor(const QRect& band, QRgb color) {
    if (m_image.isNull()) return;
    QPainter painter(&m_image);
    painter.fillRect(band, QColor::fromRgba(color));
}

void OffscreenBitmap::FillVerticalGradient(const QRect& band, QRgb top, QRgb bottom) {
    if (m_image.isNull() || band.isEmpty()) return;
    // The end point is one row below the band's last pixel row, so the bottom colour is reached at
    // the band's lower edge.
    QLinearGradient gradient(band.topLeft(), QPointF(band.left(), band.top() + band.height()));
    gradient.setColorAt(0, QColor::fromRgba(top));
    gradient.setColorAt(1, QColor::fromRgba(bottom));
    QPainter painter(&m_image);
    painter.fillRect(band, gradient);
}

void OffscreenBitmap::DrawFrame(const QRect& rect, QRgb color, double penWidth) {
    if (m_image.isNull()) return;
    QPainter painter(&m_image);
    QPen pen(QColor::fromRgba(color));
    pen.setWidthF(penWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The QRectF spans exactly width by height, and the pen straddles its edges.
    painter.drawRect(QRectF(rect.x(), rect.y(), rect.width(), rect.height()));
}

void OffscreenBitmap::DrawImage(const QImage& picture, const QRect& target) {
    if (m_image.isNull() || picture.isNull()) return;
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, picture);
}

void OffscreenBitmap::DrawNineSlice(const QImage& picture, const QRect& target, const QMargins& slices) {
    if (m_image.isNull()) return;
    QPainter painter(&m_image);
    NineSlice::Draw(painter, picture, target, slices);
}

void OffscreenBitmap::Blit(QPainter& painter, const QRect& dirty, QRgb backdrop) const {
    const QRect part = dirty.intersected(m_image.rect());
    // The backdrop covers the whole dirty area, so parts outside the image stay opaque and
    // transparent pixels show the backdrop; only the overlap with the image is copied, at the same
    // place.
    painter.fillRect(dirty, QColor::fromRgba(backdrop));
    if (!part.isEmpty()) painter.drawImage(part.topLeft(), m_image, part);
}
