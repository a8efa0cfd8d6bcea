#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "MarkupObject.h"

class MarkupImage;
class QPainter;

// A window's background picture, painted before the window paints itself. The picture
// is drawn over the whole window (resampled once when the sizes differ); the window keeps
// its own size and shape.
class MarkupWindowSkin : public MarkupObject {
public:
    using MarkupObject::MarkupObject;
    ~MarkupWindowSkin() override;

    void Attach(QWidget* window, int reserved = 1);
    void SetImage(MarkupImage* image, int reserved = -1);

    // The library's own use.
    void Paint(QPainter& painter, const QRect& dirty);

private:
    QPointer<QWidget> m_window;
    int m_imageId = 0;
    QImage m_fitted;  // the picture at the window's size
};
