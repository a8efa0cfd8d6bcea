/*
 * Measures text in a rendered image by building a contrast map for each pixel. The map assumes
 * each row's background blends linearly from its leftmost to its rightmost pixel in the area.
 * TextContrast and LowestTextContrast pick stroke core pixels from that map, InkBands and InkRows
 * find the rows holding ink, and ChangedArea compares two renders directly without a map.
 */
#include "DrawnText.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "markup/ReadableColor.h"

namespace DrawnText {

namespace {

// A pixel counts as ink when it stands out this much from its row's background.
constexpr double kInkContrast = 1.5;

// Blends each channel and rounds to the nearest value, so a channel going from 0 to 255 at share
// 0.5 gives 0 + 127.5 + 0.5, which truncates to 128. Alpha is not carried over.
QRgb Between(QRgb from, QRgb to, double share) {
    auto channel = [share](int a, int b) { return static_cast<int>(a + (b - a) * share + 0.5); };
    return qRgb(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                channel(qBlue(from), qBlue(to)));
}

// Each pixel's colour, its row's background there and the contrast between them, over the area.
class ContrastMap {
  public:
    // The area is clipped to the image, so an area outside it gives empty vectors and loops that
    // never run. The RGB32 conversion lets each scanline be read as QRgb.
    ContrastMap(const QImage& render, const QRect& area) : m_area(area & render.rect()) {
        const size_t size = static_cast<size_t>(m_area.width()) * m_area.height();
        m_pixels.resize(size);
        m_backgrounds.resize(size);
        m_values.resize(size);
        const QImage pixels = render.convertToFormat(QImage::Format_RGB32);
        const int last = m_area.width() - 1;
        for (int y = 0; y < m_area.height(); ++y) {
            const QRgb* row =
                reinterpret_cast<const QRgb*>(pixels.constScanLine(m_area.top() + y)) + m_area.left();
            for (int x = 0; x <= last; ++x) {
                // With width 5, x = 2 gets share 0.5. A one-pixel-wide area uses share 0 to avoid
                // dividing by zero.
                const double share = last > 0 ? static_cast<double>(x) / last : 0.0;
                const size_t at = Index(x, y);
                m_pixels[at] = row[x];
                m_backgrounds[at] = Between(row[0], row[last], share);
                m_values[at] = ReadableColor::Contrast(row[x], m_backgrounds[at]);
            }
        }
    }

    int Width() const { return m_area.width(); }
    int Height() const { return m_area.height(); }
    int Top() const { return m_area.top(); }
    // Outside the area counts as background.
    double At(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 1.0;
        return m_values[Index(x, y)];
    }
    QRgb Pixel(int x, int y) const { return m_pixels[Index(x, y)]; }
    QRgb Background(int x, int y) const { return m_backgrounds[Index(x, y)]; }
    bool IsInk(int x, int y) const { return At(x, y) >= kInkContrast; }
    // A pixel of ink that stands out at least as much as both its neighbours across a stroke.
    bool IsCore(int x, int y) const {
        const double value = At(x, y);
        if (value < kInkContrast) return false;
        // Comparing with >= lets a flat-topped stroke count, and either direction is enough, so
        // both vertical and horizontal strokes have cores.
        const bool acrossRow = value >= At(x - 1, y) && value >= At(x + 1, y);
        const bool acrossColumn = value >= At(x, y - 1) && value >= At(x, y + 1);
        return acrossRow || acrossColumn;
    }

  private:
    // Row-major order, matching the fill in the constructor.
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * Width() + x; }

    QRect m_area;
    std::vector<QRgb> m_pixels;
    std::vector<QRgb> m_backgrounds;
    std::vector<double> m_values;
};

}  // namespace

double TextContrast(const QImage& render, const QRect& area) {
    const ContrastMap map(render, area);
    std::vector<double> cores;
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x)
            if (map.IsCore(x, y)) cores.push_back(map.At(x, y));
    if (cores.empty()) return 1.0;
    // The median is found with a partial sort at size/2. For an even count this takes the upper
    // middle, so with four cores it is the third lowest.
    std::nth_element(cores.begin(), cores.begin() + cores.size() / 2, cores.end());
    return cores[cores.size() / 2];
}

double LowestTextContrast(const QImage& render, const QRect& area) {
    const ContrastMap map(render, area);
    std::map<QRgb, int> coreColours;
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x)
            if (map.IsCore(x, y)) ++coreColours[map.Pixel(x, y)];
    if (coreColours.empty()) return 1.0;
    // The most frequent exact colour among core pixels. On a tie, max_element keeps the first,
    // which is the lowest QRgb because the map is ordered.
    const QRgb text =
        std::max_element(coreColours.begin(), coreColours.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    // That colour is checked against the background under every ink pixel, not only the cores.
    double lowest = std::numeric_limits<double>::max();
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x)
            if (map.IsInk(x, y))
                lowest = std::min(lowest, ReadableColor::Contrast(text, map.Background(x, y)));
    return lowest;
}

std::vector<Rows> InkBands(const QImage& render, const QRect& area) {
    const ContrastMap map(render, area);
    std::vector<Rows> bands;
    bool inBand = false;
    for (int y = 0; y < map.Height(); ++y) {
        bool ink = false;
        // The scan stops at the first ink pixel, since one is enough to mark the row.
        for (int x = 0; x < map.Width() && !ink; ++x) ink = map.IsInk(x, y);
        // Band rows are in image coordinates, not relative to the area.
        const int row = map.Top() + y;
        if (ink && !inBand) bands.push_back(Rows{row, row});
        if (ink) bands.back().last = row;
        inBand = ink;
    }
    return bands;
}

std::optional<Rows> InkRows(const QImage& render, const QRect& area) {
    const std::vector<Rows> bands = InkBands(render, area);
    if (bands.empty()) return std::nullopt;
    // The span covers any ink-free rows between the first band and the last.
    return Rows{bands.front().first, bands.back().last};
}

QRect ChangedArea(const QImage& one, const QImage& other, const QRect& area) {
    const QImage a = one.convertToFormat(QImage::Format_RGB32);
    const QImage b = other.convertToFormat(QImage::Format_RGB32);
    // Only pixels inside both images and the area are compared.
    const QRect inside = area & a.rect() & b.rect();
    QRect changed;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    return changed;
}

}  // namespace DrawnText
