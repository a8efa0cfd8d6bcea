/*
 * Helpers for the markup tests: a window that paints its listed texts over an optional black fill,
 * pictures written as PNG into a temporary folder and loaded through the library, and a pixel
 * reader that grabs the window.
 */
#include "MarkupFixture.h"

#include <QPaintEvent>
#include <QPainter>

MarkupTestWindow::MarkupTestWindow() {
    resize(400, 300);
}

void MarkupTestWindow::paintEvent(QPaintEvent* event) {
    // Regions accumulate across paints, so a test sees every area asked to repaint since it last
    // cleared repainted.
    repainted += event->region();
    QPainter painter(this);
    if (fillBackground) painter.fillRect(event->rect(), Qt::black);
    for (const Drawn& drawn : m_texts) drawn.text->DrawAt(painter, drawn.at.x(), drawn.at.y(), this, 0);
    if (extraPaint) extraPaint(painter);
}

void MarkupTestWindow::mousePressEvent(QMouseEvent*) { ++bodyPresses; }

MarkupImage* MarkupPictures::Solid(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return FromImage(image);
}

MarkupImage* MarkupPictures::Faces(QSize face, std::vector<QColor> colors) {
    QImage image(face.width() * static_cast<int>(colors.size()), face.height(), QImage::Format_ARGB32);
    QPainter painter(&image);
    for (size_t i = 0; i < colors.size(); ++i)
        painter.fillRect(QRect(QPoint(face.width() * static_cast<int>(i), 0), face), colors[i]);
    painter.end();
    return FromImage(image);
}

MarkupImage* MarkupPictures::FromImage(const QImage& image) {
    // m_count keeps each file name unique within this object's folder.
    const std::string name = "picture" + std::to_string(m_count++) + ".png";
    const auto path = m_folder.Path() / name;
    image.save(QString::fromStdString(path.string()), "PNG");
    MarkupImage* picture = m_library.CreateImage();
    picture->LoadFromFile(path.wstring());
    return picture;
}

QRgb PixelAt(QWidget& window, QPoint point) {
    // Masking drops alpha, leaving 0xRRGGBB for the tests to compare.
    return window.grab().toImage().pixel(point) & 0xffffff;
}
