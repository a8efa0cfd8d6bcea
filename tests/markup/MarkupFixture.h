#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include "markup/MarkupImage.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "TempFolder.h"

// A window that draws its texts at fixed points and records what reaches it: presses on its
// body (its drag) and the regions it was asked to repaint.
class MarkupTestWindow : public QWidget {
public:
    MarkupTestWindow();
    void Draw(MarkupText* text, QPoint at) { m_texts.push_back({text, at}); }
    std::function<void(QPainter&)> extraPaint;
    bool fillBackground = true;

    int bodyPresses = 0;
    QRegion repainted;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Drawn {
        MarkupText* text;
        QPoint at;
    };
    std::vector<Drawn> m_texts;
};

// Pictures made for a test: one colour, or one colour per face side by side.
class MarkupPictures {
public:
    explicit MarkupPictures(MarkupLibrary& library) : m_library(library) {}
    MarkupImage* Solid(QSize size, QColor color);
    MarkupImage* Faces(QSize face, std::vector<QColor> colors);
    MarkupImage* FromImage(const QImage& image);

private:
    MarkupLibrary& m_library;
    TempFolder m_folder;
    int m_count = 0;
};

// Records clicks that reach a window's handler.
struct ClickRecorder {
    std::vector<int> parameters;
    std::function<void(MarkupText*, int)> also;
    void OnClick(MarkupText* text, int parameter) {
        parameters.push_back(parameter);
        if (also) also(text, parameter);
    }
};

QRgb PixelAt(QWidget& window, QPoint point);
