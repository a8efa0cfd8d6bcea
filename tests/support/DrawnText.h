#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QRect>

// Reads drawn text back from a render. The area is chosen with a margin of background at its
// left and right ends: each row's background runs from the one end's colour to the other's,
// and ink is what stands out from it. Contrast is the ratio of relative luminances
// (ReadableColor).
namespace DrawnText {

// The contrast of the text drawn in the area: the median, over the core pixels of its strokes
// (each pixel that stands out at least as much as both its neighbours across a stroke, so
// anti-aliased edges do not count), of their contrast with their row's background. 1 when the
// area holds no ink.
double TextContrast(const QImage& render, const QRect& area);
// The lowest contrast the text's colour keeps with what it is drawn on: the colour its core
// pixels share most, against the background under each pixel of its ink. A text drawn over a
// gradient that reads well on the whole can still fall short at one row. 1 when the area holds
// no ink.
double LowestTextContrast(const QImage& render, const QRect& area);

// The rows of the area that hold ink, as the first and last row.
struct Rows {
    int first = 0;
    int last = 0;
    double Centre() const { return (first + last) / 2.0; }
};
std::optional<Rows> InkRows(const QImage& render, const QRect& area);
// The runs of rows holding ink, top to bottom, as a line of text stands in one.
std::vector<Rows> InkBands(const QImage& render, const QRect& area);

// Where two renders of one window differ, within the area: the smallest rectangle holding every
// pixel that is not the same in both; empty when they are alike there.
QRect ChangedArea(const QImage& one, const QImage& other, const QRect& area);

}  // namespace DrawnText
