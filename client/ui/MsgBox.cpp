#include "client/ui/MsgBox.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/MarkupValues.h"
#include "client/ui/SkinValues.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "platform/DialogResult.h"

namespace {

constexpr int kWidth = 150;
// The box's least height; a message of more lines makes it taller.
constexpr int kHeight = 100;
// The lit strip at the top, on whose middle the title and the close cross stand.
constexpr int kStripHeight = 20;
constexpr QPoint kTitlePosition(5, 5);
// The close picture's cross stands 4 rows lower in its face than the title's letters in their
// line, so the face starts that much higher than the title and the two are level, as in the
// framed dialogs.
constexpr QPoint kClosePosition(110, kTitlePosition.y() - 4);
constexpr QPoint kMessagePosition(10, 40);
// The buttons stand this far above the box's bottom; the message ends this far above them.
constexpr int kButtonsRise = 30;
constexpr int kMessageGap = 1;
constexpr int kOkLabel = 52;    // "确定"
constexpr int kQuitLabel = 54;  // "退出"

const wchar_t* const kTitleMarkup = L"/c=%x,font,font_face=%s,font_height=%d,font_bold=1,line_width=130/%s";
const wchar_t* const kMessageMarkup = L"/c=%x,font,font_face=%s,font_height=%d,line_width=130/%s";
const wchar_t* const kButtonMarkup =
    L"/global,c=%x,font,font,font_face=%s,font_height=%d//a,p5=%d,btn_width=50,btn_height=23,btn_text='%s'/";
const wchar_t* const kCloseMarkup = L"/a,p5=%d/";

}  // namespace

MsgBox::MsgBox(std::wstring title, std::wstring text, bool twoButtons, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_title(std::move(title)),
      m_text(std::move(text)),
      m_twoButtons(twoButtons) {
    // The box paints every pixel itself; nothing is erased beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QString::fromStdWString(m_title));
    OnInitDialog();
}

MsgBox::~MsgBox() {
    MarkupLibrary& library = *GetSonicUI();
    for (MarkupText* text : {m_pTitleText, m_pMessageText, m_pFirstButton, m_pSecondButton, m_pCloseLink})
        library.DestroyObject(text);
}

void MsgBox::OnInitDialog() {
    const SkinInfo& skin = *theApp.m_pSkin;
    const std::wstring face = SkinValues::FontFace(skin);
    MarkupLibrary& library = *GetSonicUI();
    m_pTitleText = library.CreateText();
    m_pMessageText = library.CreateText();
    m_pFirstButton = library.CreateText();
    m_pSecondButton = library.CreateText();
    m_pCloseLink = library.CreateText();

    m_pTitleText->SetMarkup(kTitleMarkup, skin.boxTitleStyle.color, face, skin.boxTitleStyle.height,
                            MarkupText::Escape(m_title));
    m_pMessageText->SetMarkup(kMessageMarkup, skin.boxTextStyle.color, face, skin.boxTextStyle.height,
                              MarkupText::Escape(m_text));
    const SkinTextStyle& button = skin.boxButtonStyle;
    const int picture = MarkupValues::ImageId(skin.buttonImage);
    m_pFirstButton->SetMarkup(kButtonMarkup, button.color, face, button.height, picture,
                              SkinValues::Label(kOkLabel));
    m_pSecondButton->SetMarkup(kButtonMarkup, button.color, face, button.height, picture,
                               SkinValues::Label(kQuitLabel));
    m_pCloseLink->SetMarkup(kCloseMarkup, MarkupValues::ImageId(skin.closeButtonImage));

    m_pFirstButton->SetClickCallback(MarkupText::kClickEvent, 0, this, &MsgBox::OnBoxButton);
    m_pSecondButton->SetClickCallback(MarkupText::kClickEvent, 1, this, &MsgBox::OnBoxButton);
    m_pCloseLink->SetClickCallback(MarkupText::kClickEvent, 1, this, &MsgBox::OnBoxButton);
    if (!m_twoButtons) m_pSecondButton->SetVisible(0, 1);

    // Every line of the message stands above the buttons: a longer message makes the box taller.
    const int messageBottom = kMessagePosition.y() + m_pMessageText->PaintBounds().bottom() + 1;
    const int height = std::max(kHeight, messageBottom + kMessageGap + kButtonsRise);
    BuildBackground(height);
    setFixedSize(kWidth, height);
}

void MsgBox::BuildBackground(int height) {
    m_background.Reset(QSize(kWidth, height));
    m_background.FillVerticalGradient(QRect(0, 0, kWidth, kStripHeight), 0xff003561, 0xff0099c5);
    m_background.FillVerticalGradient(QRect(0, kStripHeight, kWidth, height - kStripHeight), 0xff0099c5,
                                      0xff003561);
    m_background.DrawFrame(QRect(0, 0, kWidth, height), 0xff000000, 2.0);
}

int MsgBox::ButtonsTop() const {
    return height() - kButtonsRise;
}

void MsgBox::OnBoxButton(MarkupText*, int parameter) {
    if (parameter == 0) accept();
    else reject();
}

void MsgBox::accept() { done(IDOK); }

// A box with one button has one answer, however it is closed.
void MsgBox::reject() { done(m_twoButtons ? IDCANCEL : IDOK); }

void MsgBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    m_background.Blit(painter, event->rect());
    const int buttons = ButtonsTop();
    if (m_twoButtons) {
        m_pFirstButton->DrawAt(painter, 16, buttons, this, 0);
        m_pSecondButton->DrawAt(painter, 83, buttons, this, 0);
    } else {
        m_pFirstButton->DrawAt(painter, 50, buttons, this, 0);
    }
    m_pTitleText->DrawAt(painter, kTitlePosition.x(), kTitlePosition.y(), this, 0);
    m_pMessageText->DrawAt(painter, kMessagePosition.x(), kMessagePosition.y(), this, 0);
    m_pCloseLink->DrawAt(painter, kClosePosition.x(), kClosePosition.y(), this, 0);
}

void MsgBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MsgBox::mousePressEvent(QMouseEvent* event) { m_drag.Press(*this, *event); }

void MsgBox::mouseMoveEvent(QMouseEvent* event) { m_drag.Move(*this, *event); }

void MsgBox::mouseReleaseEvent(QMouseEvent* event) { m_drag.Release(*event); }
