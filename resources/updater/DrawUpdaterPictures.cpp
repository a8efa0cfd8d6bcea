// Draws the updater's pictures at build time: the window skin (130), the progress bar (131)
// and the window icon (128), as PNG files into the folder given as the one argument.
#include <cstdio>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kOutline(13, 14, 16);
const QColor kHighlight(77, 126, 150);
const QColor kTitleTop(18, 98, 134);
const QColor kBody(0, 70, 104);
const QColor kTitleRule(0, 52, 78);
const QColor kBarOutline(71, 135, 166);
const QColor kFillTop(201, 255, 48);
const QColor kFillBottom(129, 229, 30);

// 123 x 57, cut by the window into corners, stretched edges and a body: a title band of
// 25 rows over the body colour, a near-black outline with rounded top corners.
QImage DrawSkin() {
    QImage image(123, 57, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    outline.addRoundedRect(QRectF(0, 0, 123, 30), 4.5, 4.5);
    outline.addRect(QRectF(0, 20, 123, 37));
    painter.fillPath(outline, kOutline);

    QPainterPath inside;
    inside.setFillRule(Qt::WindingFill);
    inside.addRoundedRect(QRectF(1, 1, 121, 30), 3.5, 3.5);
    inside.addRect(QRectF(1, 20, 121, 36));
    painter.setClipPath(inside);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient title(0, 1, 0, 24);
    title.setColorAt(0, kTitleTop);
    title.setColorAt(1, kBody);
    painter.fillRect(QRect(1, 1, 121, 24), title);
    painter.fillRect(QRect(1, 1, 121, 1), kHighlight);
    painter.fillRect(QRect(1, 24, 121, 1), kTitleRule);
    painter.fillRect(QRect(1, 25, 121, 31), kBody);
    return image;
}

// 10 x 14: a track with a one-pixel outline, and the green fill column at x 3.
QImage DrawBar() {
    QImage image(10, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(2, 2, 6, 10), QColor(0, 0, 0, 64));
    painter.setPen(kBarOutline);
    painter.drawRect(QRect(1, 1, 7, 11));
    QLinearGradient fill(0, 3, 0, 11);
    fill.setColorAt(0, kFillTop);
    fill.setColorAt(1, kFillBottom);
    painter.fillRect(QRect(3, 3, 1, 8), fill);
    return image;
}

// 64 x 64: an upward arrow on the skin's colours.
QImage DrawIcon() {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 2, 0, 62);
    back.setColorAt(0, kTitleTop);
    back.setColorAt(1, kBody);
    painter.setPen(QPen(kOutline, 2));
    painter.setBrush(back);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QPainterPath arrow;
    arrow.moveTo(32, 12);
    arrow.lineTo(50, 32);
    arrow.lineTo(39, 32);
    arrow.lineTo(39, 52);
    arrow.lineTo(25, 52);
    arrow.lineTo(25, 32);
    arrow.lineTo(14, 32);
    arrow.closeSubpath();
    QLinearGradient green(0, 12, 0, 52);
    green.setColorAt(0, kFillTop);
    green.setColorAt(1, kFillBottom);
    painter.setPen(Qt::NoPen);
    painter.fillPath(arrow, green);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output-folder\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool saved = DrawSkin().save(folder.filePath("130.png")) && DrawBar().save(folder.filePath("131.png")) &&
                 DrawIcon().save(folder.filePath("128.png"));
    if (!saved) std::fprintf(stderr, "cannot write the pictures into %s\n", argv[1]);
    return saved ? 0 : 1;
}
