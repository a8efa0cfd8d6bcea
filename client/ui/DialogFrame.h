#pragma once

class OffscreenBitmap;
class QImage;
class QSize;

// The backgrounds the download manager, its panes and the settings dialog compose from the
// skin's dialog frame picture.
class DialogFrame {
public:
    // The framed dialog: the tab column and the title band from the picture's left and top
    // parts, the rest from its centre pixel.
    static void BuildDialog(OffscreenBitmap& bitmap, const QImage& frame, const QSize& size);
    // A pane: the picture's centre pixel over the whole size.
    static void BuildPane(OffscreenBitmap& bitmap, const QImage& frame, const QSize& size);
};
