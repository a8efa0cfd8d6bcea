#include "ImageTools.h"

#include <optional>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "Files.h"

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
    // Read as the programs read their own files: a pipe in a picture's place holds nobody up.
    const std::optional<std::string> bytes = Files::ReadWholeFile(path);
    if (!bytes) return {};
    return FromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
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
