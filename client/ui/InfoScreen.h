#pragma once

#include <string>

#include <QImage>
#include <QWidget>

#include "platform/OffscreenBitmap.h"

class MarkupText;

// The picture-and-text view of the main window's left area: one picture of the chosen
// game, scaled down to fit and centred, or one of its texts wrapped to the view's width.
// Reads the program folder and the skin from theApp.
class InfoScreen : public QWidget {
public:
    static constexpr int kPictureMode = 0;
    static constexpr int kTextMode = 1;

    explicit InfoScreen(QWidget* parent = nullptr);
    ~InfoScreen() override;

    // Picture mode: the content is the picture's path below the program folder, empty for
    // the default picture. Text mode: the content is the text. Repaints the view.
    void SetContent(int mode, const std::wstring& content);

    int Mode() const { return m_mode; }
    const std::wstring& Content() const { return m_content; }
    const QImage& Picture() const { return m_picture; }
    const MarkupText& Text() const { return *m_pText; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();
    void LoadPicture(const std::wstring& path);
    void FitPicture();
    void BuildBackground(int width, int height);

    int m_viewWidth = 0;
    int m_viewHeight = 0;
    int m_mode = kPictureMode;
    std::wstring m_content;
    MarkupText* m_pText = nullptr;
    QImage m_picture;
    OffscreenBitmap m_background;
};
