#pragma once

#include <string>

#include <QDialog>

#include "platform/BodyDrag.h"
#include "platform/OffscreenBitmap.h"

class MarkupText;

// The client's own modal message box: a borderless box 150 wide and at least 100 high with a
// bold title, a wrapped message and one or two buttons under it; a message of more lines makes
// the box taller. exec() returns IDOK for the first button ("确定") or Enter and IDCANCEL for
// the second ("退出"), the close link, Esc or closing; a box with one button answers IDOK to
// all of them. Title and message are plain text. Needs the skin record of theApp. The client
// runs its boxes through MsgBoxQueue, one at a time.
class MsgBox : public QDialog {
public:
    MsgBox(std::wstring title, std::wstring text, bool twoButtons, QWidget* parent = nullptr);
    ~MsgBox() override;

    // The click of the three clickable texts: parameter 0 is OK, any other Cancel (OK when
    // the box has one button).
    void OnBoxButton(MarkupText* text, int parameter);
    const std::wstring& Text() const { return m_text; }
    const MarkupText& TitleText() const { return *m_pTitleText; }
    const MarkupText& MessageText() const { return *m_pMessageText; }
    // Where the buttons' faces start, from the top of the box.
    int ButtonsTop() const;

    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();
    void BuildBackground(int height);

    std::wstring m_title;
    std::wstring m_text;
    bool m_twoButtons;
    OffscreenBitmap m_background;
    MarkupText* m_pTitleText = nullptr;
    MarkupText* m_pMessageText = nullptr;
    MarkupText* m_pFirstButton = nullptr;
    MarkupText* m_pSecondButton = nullptr;
    MarkupText* m_pCloseLink = nullptr;
    BodyDrag m_drag;
};
