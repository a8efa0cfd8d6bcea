#pragma once

#include <QRegion>
#include <QSize>

class QWidget;

// Window masks in place of window regions.
class WindowShape {
public:
    // The rectangle of that size with its four corners rounded off by the radius.
    static QRegion RoundedRegion(const QSize& size, int radius);
    static void ApplyRoundedCorners(QWidget& window, int radius);
};
