/*
 * DialogFrame builds skinned backgrounds from one frame image into an offscreen bitmap.
 * BuildDialog copies the corners at fixed size, stretches strips along the edges and fills the
 * interior from one centre pixel. BuildPane fills the whole bitmap with that same pixel.
 */
#include "client/ui/DialogFrame.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include "platform/OffscreenBitmap.h"

namespace {

const QRect kCentrePixel(116, 50, 1, 1);

void DrawPart(OffscreenBitmap& bitmap, const QImage& frame, const QRect& target, const QRect& source) {
    // A null frame leaves the bitmap as Reset made it. A dialog narrower than 121 pixels gives a
    // non-positive width, so its middle strips are skipped.
    if (!frame.isNull() && !target.isEmpty()) bitmap.DrawImage(frame.copy(source), target);
}

}  // namespace

void DialogFrame::BuildDialog(OffscreenBitmap& bitmap, const QImage& frame, const QSize& size) {
    const int w = size.width();
    const int h = size.height();
    bitmap.Reset(size);
    // Corners, then edges, then the centre.
    DrawPart(bitmap, frame, QRect(0, 0, 116, 25), QRect(0, 0, 116, 25));
    DrawPart(bitmap, frame, QRect(w - 5, 0, 5, 25), QRect(118, 0, 5, 25));
    DrawPart(bitmap, frame, QRect(0, h - 7, 116, 7), QRect(0, 50, 116, 7));
    DrawPart(bitmap, frame, QRect(w - 5, h - 7, 5, 7), QRect(118, 50, 5, 7));
    // For the 640 wide download manager, the one pixel column at x 116 stretches over 519 pixels
    // and meets the right corner at x 635.
    DrawPart(bitmap, frame, QRect(116, 0, w - 121, 25), QRect(116, 0, 1, 25));
    DrawPart(bitmap, frame, QRect(116, h - 7, w - 121, 7), QRect(116, 50, 1, 7));
    // The 25 pixel tall source is stretched over h - 32 rows. At height 430 that is 398 rows,
    // which end where the bottom corners begin at y 423.
    DrawPart(bitmap, frame, QRect(0, 25, 116, h - 32), QRect(0, 25, 116, 25));
    DrawPart(bitmap, frame, QRect(w - 5, 25, 5, h - 32), QRect(118, 25, 5, 25));
    DrawPart(bitmap, frame, QRect(116, 25, w - 121, h - 32), kCentrePixel);
}

void DialogFrame::BuildPane(OffscreenBitmap& bitmap, const QImage& frame, const QSize& size) {
    bitmap.Reset(size);
    DrawPart(bitmap, frame, QRect(QPoint(0, 0), size), kCentrePixel);
}
