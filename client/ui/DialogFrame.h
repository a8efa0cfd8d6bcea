#pragma once

#include <QPoint>

class OffscreenBitmap;
class QImage;
class QSize;

// The backgrounds the download manager, its panes and the settings dialog compose from the
// skin's dialog frame picture.
class DialogFrame {
  public:
    // The lit title strip under the frame's dark top edge.
    static constexpr int kTitleStripTop = 4;
    static constexpr int kTitleStripHeight = 21;
    // Where the title and the close button stand, their glyphs centred on the strip. The close
    // picture's cross stands above its face's middle, as its face hangs from the main window's
    // top edge; here the face stands lower instead.
    static constexpr QPoint kTitlePosition{10, 9};
    static QPoint CloseLinkPosition(int dialogWidth) { return {dialogWidth - 50, 5}; }

    // The framed dialog: the tab column and the title band from the picture's left and top
    // parts, the rest from its centre pixel.
    static void BuildDialog(OffscreenBitmap& bitmap, const QImage& frame, const QSize& size);
    // A pane: the picture's centre pixel over the whole size.
    static void BuildPane(OffscreenBitmap& bitmap, const QImage& frame, const QSize& size);
};
