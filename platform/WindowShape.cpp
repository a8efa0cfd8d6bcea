#include "WindowShape.h"

#include <QBitmap>
#include <QPainter>
#include <QWidget>

QRegion WindowShape::RoundedRegion(const QSize& size, int radius) {
    if (size.isEmpty()) return {};
    if (radius <= 0) return QRegion(0, 0, size.width(), size.height());
    // A bitmap mask follows the curve pixel by pixel; an elliptic region would be coarse.
    QBitmap mask(size);
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRect(QPoint(0, 0), size), radius, radius);
    painter.end();
    return QRegion(mask);
}

void WindowShape::ApplyRoundedCorners(QWidget& window, int radius) {
    window.setMask(RoundedRegion(window.size(), radius));
}
