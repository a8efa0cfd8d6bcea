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

QImage Blank(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QLinearGradient Vertical(qreal top, qreal bottom, const QColor& from, const QColor& to) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// 123 x 57, cut by the window into corners, stretched edges and a body: a title band of
// 25 rows over the body colour, a near-black outline with rounded top corners.
QImage DrawSkin() {
    QImage image = Blank(123, 57);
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
    painter.fillRect(QRect(1, 1, 121, 24), Vertical(1, 24, kTitleTop, kBody));
    painter.fillRect(QRect(1, 1, 121, 1), kHighlight);
    painter.fillRect(QRect(1, 24, 121, 1), kTitleRule);
    painter.fillRect(QRect(1, 25, 121, 31), kBody);
    return image;
}

// 10 x 14: a track with a one-pixel outline, and the green fill column at x 3.
QImage DrawBar() {
    QImage image = Blank(10, 14);
    QPainter painter(&image);
    painter.fillRect(QRect(2, 2, 6, 10), QColor(0, 0, 0, 64));
    painter.setPen(kBarOutline);
    painter.drawRect(QRect(1, 1, 7, 11));
    painter.fillRect(QRect(3, 3, 1, 8), Vertical(3, 11, kFillTop, kFillBottom));
    return image;
}

// 64 x 64: an upward arrow on the skin's colours.
QImage DrawIcon() {
    QImage image = Blank(64, 64);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kOutline, 2));
    painter.setBrush(Vertical(2, 62, kTitleTop, kBody));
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
    painter.fillPath(arrow, Vertical(12, 52, kFillTop, kFillBottom));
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
