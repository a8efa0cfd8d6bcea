/*
 * Draws a picture in a 3 by 3 grid. Margins are fitted to the source, and those fitted sizes are
 * then fitted to the target, so corners keep their picture size unless the target is too small.
 * Four cut positions per axis give nine source and nine target rectangles, which are drawn with
 * smooth scaling.
 */
#include "NineSlice.h"

#include <algorithm>

#include <QImage>
#include <QPainter>

namespace {

// Splits a length into (start, middle, end) so that start + end never exceed the whole.
struct Cuts {
    int start;
    int end;
};

// Negative margins count as zero, and margins too large for the whole are shared in proportion:
// start 10, end 30, whole 20 gives 20*10/40 = 5 and 15.
Cuts FitCuts(int start, int end, int whole) {
    start = std::max(start, 0);
    end = std::max(end, 0);
    if (start + end <= whole) return {start, end};
    // Guards the division below.
    if (start + end == 0) return {0, 0};
    const int fittedStart = whole * start / (start + end);
    return {fittedStart, whole - fittedStart};
}

}  // namespace

void NineSlice::Draw(QPainter& painter, const QImage& picture, const QRect& target, const QMargins& slices) {
    Draw(painter, picture, picture.rect(), target, slices);
}

void NineSlice::Draw(QPainter& painter, const QImage& picture, const QRect& source, const QRect& target,
                     const QMargins& slices) {
    if (picture.isNull() || source.isEmpty() || target.isEmpty()) return;
    const Cuts srcX = FitCuts(slices.left(), slices.right(), source.width());
    const Cuts srcY = FitCuts(slices.top(), slices.bottom(), source.height());
    // The target is cut from the fitted source sizes, not the raw margins, so corners keep their
    // drawn size.
    const Cuts dstX = FitCuts(srcX.start, srcX.end, target.width());
    const Cuts dstY = FitCuts(srcY.start, srcY.end, target.height());

    const int sx[4] = {source.left(), source.left() + srcX.start, source.left() + source.width() - srcX.end,
                       source.left() + source.width()};
    const int sy[4] = {source.top(), source.top() + srcY.start, source.top() + source.height() - srcY.end,
                       source.top() + source.height()};
    const int dx[4] = {target.left(), target.left() + dstX.start, target.left() + target.width() - dstX.end,
                       target.left() + target.width()};
    const int dy[4] = {target.top(), target.top() + dstY.start, target.top() + target.height() - dstY.end,
                       target.top() + target.height()};

    const bool smooth = painter.renderHints().testFlag(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // A QRect built from two points includes both of them, hence the -1; a zero-width part
            // gives an empty rectangle, which is skipped.
            const QRect from(QPoint(sx[column], sy[row]), QPoint(sx[column + 1] - 1, sy[row + 1] - 1));
            const QRect to(QPoint(dx[column], dy[row]), QPoint(dx[column + 1] - 1, dy[row + 1] - 1));
            if (from.isEmpty() || to.isEmpty()) continue;
            painter.drawImage(to, picture, from);
        }
    }
    // Restores the caller's smoothing hint.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
