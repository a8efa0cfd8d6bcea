#include "DrawnText.h"

#include <algorithm>
#include <vector>

#include "markup/ReadableColor.h"

namespace DrawnText {

namespace {

// A pixel counts as ink when it stands out this much from its row's background.
constexpr double kInkContrast = 1.5;

QRgb Between(QRgb from, QRgb to, double share) {
    auto channel = [share](int a, int b) { return static_cast<int>(a + (b - a) * share + 0.5); };
    return qRgb(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                channel(qBlue(from), qBlue(to)));
}

// Each pixel's contrast with its row's background, over the area.
class ContrastMap {
  public:
    ContrastMap(const QImage& render, const QRect& area)
        : m_area(area & render.rect()), m_values(static_cast<size_t>(m_area.width()) * m_area.height(), 1.0) {
        const QImage pixels = render.convertToFormat(QImage::Format_RGB32);
        const int last = m_area.width() - 1;
        for (int y = 0; y < m_area.height(); ++y) {
            const QRgb* row =
                reinterpret_cast<const QRgb*>(pixels.constScanLine(m_area.top() + y)) + m_area.left();
            for (int x = 0; x <= last; ++x) {
                const double share = last > 0 ? static_cast<double>(x) / last : 0.0;
                m_values[Index(x, y)] = ReadableColor::Contrast(row[x], Between(row[0], row[last], share));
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

  private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * Width() + x; }

    QRect m_area;
    std::vector<double> m_values;
};

}  // namespace

double TextContrast(const QImage& render, const QRect& area) {
    const ContrastMap map(render, area);
    std::vector<double> cores;
    for (int y = 0; y < map.Height(); ++y) {
        for (int x = 0; x < map.Width(); ++x) {
            const double value = map.At(x, y);
            if (value < kInkContrast) continue;
            const bool acrossRow = value >= map.At(x - 1, y) && value >= map.At(x + 1, y);
            const bool acrossColumn = value >= map.At(x, y - 1) && value >= map.At(x, y + 1);
            if (acrossRow || acrossColumn) cores.push_back(value);
        }
    }
    if (cores.empty()) return 1.0;
    std::nth_element(cores.begin(), cores.begin() + cores.size() / 2, cores.end());
    return cores[cores.size() / 2];
}

std::vector<Rows> InkBands(const QImage& render, const QRect& area) {
    const ContrastMap map(render, area);
    std::vector<Rows> bands;
    bool inBand = false;
    for (int y = 0; y < map.Height(); ++y) {
        bool ink = false;
        for (int x = 0; x < map.Width() && !ink; ++x) ink = map.At(x, y) >= kInkContrast;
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
    return Rows{bands.front().first, bands.back().last};
}

}  // namespace DrawnText
