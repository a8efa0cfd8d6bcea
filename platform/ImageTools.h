#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include <QImage>
#include <QSize>

// Pictures from bytes or files and their fitting, in place of the Windows image classes.
class ImageTools {
public:
    // The format is told by the data, not by a name; a null image when it is no picture.
    static QImage FromBytes(std::span<const std::uint8_t> bytes);
    // A regular file only (Files::ReadWholeFile).
    static QImage FromFile(const std::filesystem::path& path);
    // Smoothly resampled to exactly that size.
    static QImage Scaled(const QImage& picture, const QSize& size);
    // The largest size of the picture's shape that fits into the box.
    static QSize FitInside(const QSize& picture, const QSize& box);
};
