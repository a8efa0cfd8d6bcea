/*
 * The download manager builds its skinned background, three panes over one shared rectangle and
 * markup texts for the title, the close link and three tab and label pairs. Every tab and the
 * close link call SetPane, which hides the pane shown and shows the chosen one, or ends the dialog
 * for parameter 0. Messages on its own message window go to three handlers: two pass download news
 * on to the downloading pane, and the third rewrites a count label or rebuilds a pane.
 * m_nShownPane starts at -1, so the first SetPane from OnInitDialog hides nothing and shows pane
 * 1.
 */
#include "client/ui/CheckDetialDlg.h"

#include <QPaintEvent>
#include <QPainter>

#include "client/core/DownloadMessages.h"
#include "client/core/GameState.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/DialogFrame.h"
#include "client/ui/DownedDlg.h"
#include "client/ui/DowningDlg.h"
#include "client/ui/DownloadManagerMessages.h"
#include "client/ui/MarkupValues.h"
#include "client/ui/SkinValues.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "platform/DialogResult.h"
#include "platform/WindowShape.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 430;
// It starts right of the 116 pixel left column and below the 25 pixel title strip that DialogFrame
// draws.
const QRect kPaneRect(117, 25, 519, 400);

// SetMarkup fills these in argument order. The label markup adds a count in parentheses: 0 at
// creation, then whatever OnPaneChanged receives. The close and tab markups are links whose p5
// takes an image id.
const wchar_t* const kTitleMarkup = L"/c=%x,font,font,font_face=%s,font_height=%d,font_bold=1/%s";
const wchar_t* const kCloseMarkup = L"/a, p5=%d, linkt='%s'/";
const wchar_t* const kLabelMarkup = L"/c=%x,font,font,font_face=%s,font_height=%d/%s(%d)";
const wchar_t* const kTabMarkup = L"/a, p5=%d/";

constexpr int kLabelTexts[3] = {32, 33, 34};  // "正在下载", "已下载", "垃圾箱"
// These are the tab tops in the left column. Each label is drawn 10 pixels below its tab, and rows
// are 30 pixels apart.
constexpr int kColumnTop[3] = {25, 55, 85};

}  // namespace

CheckDetialDlg::CheckDetialDlg(WindowHandle hMainWnd)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_pSkin(theApp.m_pSkin.get()),
      m_pUiText(theApp.m_pUiText.get()),
      m_hMainWnd(hMainWnd) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // The handlers are registered before OnInitDialog passes Handle() to the panes, which report
    // their counts back to it.
    m_messages.On(WM_DOWNLOAD_CHANGED, [this](WPARAM w, LPARAM l) { OnDownloadChanged(w, l); });
    m_messages.On(WM_GAME_PROGRESS, [this](WPARAM w, LPARAM l) { OnGameProgress(w, l); });
    m_messages.On(WM_PANE_CHANGED, [this](WPARAM w, LPARAM l) { OnPaneChanged(w, l); });
    OnInitDialog();
}

// The markup texts are made by the library, so each one is handed back to it here.
CheckDetialDlg::~CheckDetialDlg() {
    MarkupLibrary& library = *GetSonicUI();
    library.DestroyObject(m_pTitleText);
    library.DestroyObject(m_pCloseLink);
    for (MarkupText* text : m_paneLabels) library.DestroyObject(text);
    for (MarkupText* text : m_paneTabs) library.DestroyObject(text);
}

// The order matters: SetPane dereferences m_paneTabs and the panes, so both must exist before the
// first pane is chosen.
void CheckDetialDlg::OnInitDialog() {
    setWindowTitle(QStringLiteral("下载管理"));
    setFixedSize(kWidth, kHeight);
    BuildBackground();
    CreatePanes();
    CreateTexts();
    // The top corners rounded, the bottom ones square.
    setMask(WindowShape::RoundedRegion(size(), 4).united(QRect(0, 100, kWidth, kHeight - 100)));
    SetPane(m_paneTabs[0], m_nPane);
}

void CheckDetialDlg::BuildBackground() {
    DialogFrame::BuildDialog(m_pBackground, m_pSkin->dialogFrameImage, QSize(kWidth, kHeight));
}

void CheckDetialDlg::CreatePanes() {
    m_pDowningPane = std::make_unique<DowningDlg>(m_hMainWnd, Handle(), this);
    m_pDowningPane->setGeometry(kPaneRect);
    // The downloaded and trash panes are the same class and differ only in the game state they
    // list. Here they are filled with Refresh(1); later rebuilds use Refresh(0).
    m_pDownedPane = std::make_unique<DownedDlg>(GS_DOWNLOADED, m_hMainWnd, Handle(), this);
    m_pDownedPane->setGeometry(kPaneRect);
    m_pDownedPane->Refresh(1);
    m_pTrashPane = std::make_unique<DownedDlg>(GS_TRASH, m_hMainWnd, Handle(), this);
    m_pTrashPane->setGeometry(kPaneRect);
    m_pTrashPane->Refresh(1);
    // All three stay hidden until SetPane shows one.
    m_pDowningPane->hide();
    m_pDownedPane->hide();
    m_pTrashPane->hide();
}

void CheckDetialDlg::CreateTexts() {
    MarkupLibrary& library = *GetSonicUI();
    const SkinInfo& skin = *m_pSkin;
    const std::wstring face = SkinValues::FontFace(skin);
    m_pTitleText = library.CreateText();
    m_pTitleText->SetMarkup(kTitleMarkup, skin.dialogTitleStyle.color, face, skin.dialogTitleStyle.height,
                            SkinValues::Label(31));
    m_pCloseLink = library.CreateText();
    m_pCloseLink->SetMarkup(kCloseMarkup, MarkupValues::ImageId(skin.closeButtonImage), SkinValues::Label(3));
    // Click parameter 0 is the one SetPane treats as closing.
    m_pCloseLink->SetClickCallback(MarkupText::kClickEvent, 0, this, &CheckDetialDlg::SetPane);
    for (size_t i = 0; i < m_paneLabels.size(); ++i) {
        m_paneLabels[i] = library.CreateText();
        m_paneLabels[i]->SetMarkup(kLabelMarkup, skin.dialogTabStyle.color, face, skin.dialogTabStyle.height,
                                   SkinValues::Label(kLabelTexts[i]), 0);
        m_paneTabs[i] = library.CreateText();
        m_paneTabs[i]->SetMarkup(kTabMarkup, MarkupValues::ImageId(skin.dialogTabImage));
        // Tab i passes i + 1, so the tabs line up with panes 1 to 3 in PaneWidget.
        m_paneTabs[i]->SetClickCallback(MarkupText::kClickEvent, static_cast<int>(i) + 1, this,
                                        &CheckDetialDlg::SetPane);
    }
}

QWidget* CheckDetialDlg::PaneWidget(int pane) const {
    switch (pane) {
        case 1:
            return m_pDowningPane.get();
        case 2:
            return m_pDownedPane.get();
        case 3:
            return m_pTrashPane.get();
        default:
            // The initial -1 and any other number give null, and SetPane then skips hiding or
            // showing.
            return nullptr;
    }
}

// For example, clicking tab 2 while pane 1 is shown releases tab 1, hides the downloading pane,
// sets both fields to 2, marks tab 2 chosen and shows the downloaded pane. Clicking the tab
// already shown does nothing.
void CheckDetialDlg::SetPane(MarkupText*, int pane) {
    if (pane == 0) {
        // done is called directly, so the empty reject override does not stop the close.
        done(IDCANCEL);
        return;
    }
    if (pane == m_nShownPane) return;
    if (QWidget* shown = PaneWidget(m_nShownPane)) {
        m_paneTabs[static_cast<size_t>(m_nShownPane - 1)]->SetLinkState(MarkupText::kLinkReleased);
        shown->hide();
    }
    m_nPane = pane;
    m_nShownPane = pane;
    if (QWidget* chosen = PaneWidget(pane)) {
        m_paneTabs[static_cast<size_t>(pane - 1)]->SetLinkState(MarkupText::kLinkChosen);
        chosen->show();
    }
}

void CheckDetialDlg::OnPaneChanged(WPARAM wParam, LPARAM) {
    // The high word says what changed. The low word is a count, or the game state whose pane
    // should be rebuilt.
    const unsigned kind = HighWord(wParam);
    const unsigned k = LowWord(wParam);
    int label = -1;
    switch (kind) {
        case PC_DOWNLOADING_COUNT:
            label = 0;
            break;
        case PC_DOWNLOADED_COUNT:
            label = 1;
            break;
        case PC_TRASH_COUNT:
            label = 2;
            break;
        case PC_REBUILD_PANE:
            // Any other state is ignored.
            if (k == GS_DOWNLOADED)
                m_pDownedPane->Refresh(0);
            else if (k == GS_TRASH)
                m_pTrashPane->Refresh(0);
            return;
        default:
            return;
    }
    const SkinTextStyle& style = m_pSkin->dialogTabStyle;
    // The label of the pane chosen at this moment is drawn in the active colour. For example,
    // PC_TRASH_COUNT with 3 while pane 3 is chosen shows the trash label with (3) in the active
    // colour.
    const bool chosen = m_nPane == label + 1;
    m_paneLabels[static_cast<size_t>(label)]->SetMarkup(
        kLabelMarkup, chosen ? style.activeColor : style.color, SkinValues::FontFace(*m_pSkin), style.height,
        SkinValues::Label(kLabelTexts[label]), static_cast<int>(k));
}

void CheckDetialDlg::OnDownloadChanged(WPARAM wParam, LPARAM lParam) {
    // Every change is posted on to the downloading pane, whatever the finished test below decides.
    PostMessage(m_pDowningPane->Handle(), WM_DOWNLOAD_CHANGED, wParam, lParam);
    // Only a finished download adds a game to the downloaded pane; queued, paused, resumed
    // and failed downloads leave it, its page and its ticks as they are.
    const bool finished = HighWord(wParam) != 0 && LowWord(wParam) == OP_REMOVE && (lParam & OP_FAILED) == 0;
    if (finished) m_pDownedPane->Refresh(0);
}

void CheckDetialDlg::OnGameProgress(WPARAM wParam, LPARAM lParam) {
    PostMessage(m_pDowningPane->Handle(), WM_GAME_PROGRESS, wParam, lParam);
}

void CheckDetialDlg::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Only the damaged rectangle of the prebuilt background is copied. The texts are then redrawn
    // on top in full.
    m_pBackground.Blit(painter, event->rect(), 0xff000000);
    const QPoint title = DialogFrame::kTitlePosition;
    const QPoint close = DialogFrame::CloseLinkPosition(kWidth);
    m_pTitleText->DrawAt(painter, title.x(), title.y(), this, 0);
    m_pCloseLink->DrawAt(painter, close.x(), close.y(), this, 0);
    for (size_t i = 0; i < m_paneTabs.size(); ++i) m_paneTabs[i]->DrawAt(painter, 5, kColumnTop[i], this, 0);
    for (size_t i = 0; i < m_paneLabels.size(); ++i)
        m_paneLabels[i]->DrawAt(painter, 20, kColumnTop[i] + 10, this, 0);
}

void CheckDetialDlg::mousePressEvent(QMouseEvent* event) {
    m_drag.Press(*this, *event);
}

void CheckDetialDlg::mouseMoveEvent(QMouseEvent* event) {
    m_drag.Move(*this, *event);
}

void CheckDetialDlg::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.Release(*event);
}
