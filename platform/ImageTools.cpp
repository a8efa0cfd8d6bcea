#include "ImageTools.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

QImage ImageTools::FromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage picture = reader.read();
    // The raw data is borrowed; detach so the picture owns its pixels.
    picture.detach();
    return picture;
}

QImage ImageTools::FromFile(const std::filesystem::path& path) {
    QImageReader reader(QString::fromStdString(path.string()));
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

QImage ImageTools::Scaled(const QImage& picture, const QSize& size) {
    if (picture.isNull() || size.isEmpty()) return {};
    if (picture.size() == size) return picture;
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize ImageTools::FitInside(const QSize& picture, const QSize& box) {
    if (picture.isEmpty() || box.isEmpty()) return {};
    return picture.scaled(box, Qt::KeepAspectRatio);
}
