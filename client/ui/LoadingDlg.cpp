/*
 * Shows the start-up splash while the loader thread works. The constructor makes a frameless
 * window of fixed size, routes WM_LOAD_STAGE from the message window to OnLoadStage, and builds
 * the markup text, the window skin and the stage tables. The first show makes the loader through
 * the factory with the message window's handle, starts it and posts WM_START_LOAD. Each stage
 * message then rewrites the one markup line, and the done stage ends the dialog with IDOK.
 */
#include "client/ui/LoadingDlg.h"

#include <QCloseEvent>
#include <QPainter>

#include "client/core/LoaderMessages.h"
#include "client/core/LoadingTd.h"
#include "client/core/SplashMessages.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "markup/MarkupWindowSkin.h"
#include "platform/DialogResult.h"
#include "platform/MessageThread.h"

namespace {

// Dialog template 101: 185 x 93 dialog units in 宋体 9 pt.
constexpr QSize kTemplateSize(278, 140);
// The single %s takes the line's text, passed after the format to SetMarkup.
const wchar_t* const kLineMarkup = L"/c=0xffffff,font,font_height=12/%s";

}  // namespace

// The default factory points LoadingTd's notifications at the splash's handle, then hands it back
// as its MessageThread base.
LoadingDlg::LoadingDlg()
    : LoadingDlg([](WindowHandle splash) {
          auto loader = std::make_unique<LoadingTd>(theApp);
          loader->SetNotifyWindow(splash);
          return std::unique_ptr<MessageThread>(std::move(loader));
      }) {}

// The factory is only kept here; nothing runs until showEvent.
LoadingDlg::LoadingDlg(LoaderFactory makeLoader)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_makeLoader(std::move(makeLoader)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QStringLiteral("Orbelle"));
    setFixedSize(kTemplateSize);
    // The handler is registered before any loader exists, so no stage message can arrive
    // unhandled.
    m_messages.On(WM_LOAD_STAGE, [this](WPARAM wParam, LPARAM lParam) { OnLoadStage(wParam, lParam); });
    OnInitDialog();
}

// The loader is stopped first, while the message window it reports to is still a live member.
LoadingDlg::~LoadingDlg() {
    if (m_loader) m_loader->Stop();
    MarkupLibrary& library = *GetSonicUI();
    library.DestroyObject(m_pStageText);
    library.DestroyObject(m_pWindowSkin);
}

void LoadingDlg::OnInitDialog() {
    MarkupLibrary& library = *GetSonicUI();
    m_pStageText = library.CreateText();
    m_pStageText->SetMarkup(kLineMarkup, L"Wait loading");
    auto* skin = library.CreateWindowSkin();
    skin->Attach(this, 1);
    // Without a skin record the skin gets no picture.
    skin->SetImage(theApp.m_pSkin ? theApp.m_pSkin->splashImage : nullptr, -1);
    m_pWindowSkin = skin;
    BuildStageTexts();
}

void LoadingDlg::BuildStageTexts() {
    m_stageTexts = {
        {kStageSkin, L"准备加载皮肤"},
        {kStageData, L"准备加载数据"},
        {kStageFileRead, L"载入数据文件成功"},
        {kStageGameDetails, L"正在加载游戏详细信息"},
        {kStageClassList, L"正在加载游戏分类列表"},
        {kStageFetchList, L"正在下载更新列表"},
        {kStageLoadNewest, L"正在载入最新游戏"},
        {kStageSaveNewest, L"正在保存最新游戏"},
        {kStagePictures, L"正在下载最新游戏图片"},
        {kStageSettings, L"正在加载设置"},
    };
    m_failTexts = {{kStageGameDetails, L"加载游戏详细信息失败"}};
}

void LoadingDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events repeat, but the loader is made once; without a factory there is none.
    if (m_loader || !m_makeLoader) return;
    m_loader = m_makeLoader(Handle());
    // A factory that returns null leaves the splash showing its first line.
    if (!m_loader) return;
    m_loader->Start();
    m_loader->PostThreadMessage(WM_START_LOAD, 0, 0);
}

// wParam carries the stage in its high word and the kind in its low word; lParam only matters for
// the pictures stage.
LPARAM LoadingDlg::OnLoadStage(WPARAM wParam, LPARAM lParam) {
    const unsigned stage = HighWord(wParam);
    const unsigned kind = LowWord(wParam);
    if (stage == kStageDone) {
        QDialog::done(IDOK);
        return 0;
    }
    const auto& texts = kind == kKindText ? m_stageTexts : m_failTexts;
    // Any kind other than text or failure is ignored, even though the table lookup above defaulted
    // to the failure table.
    if (kind != kKindText && kind != kKindFailure) return 0;
    const auto found = texts.find(static_cast<int>(stage));
    if (found == texts.end()) return 0;
    std::wstring line = found->second;
    // The download count is packed into lParam: a high word of 3 and a low word of 7 append "3:7".
    if (kind == kKindText && stage == kStagePictures) {
        const auto packed = static_cast<std::uintptr_t>(lParam);
        line += std::to_wstring(HighWord(packed)) + L":" + std::to_wstring(LowWord(packed));
    }
    ShowLine(line);
    return 0;
}

// Escaping keeps stage text from being read as markup commands.
void LoadingDlg::ShowLine(const std::wstring& text) {
    // SetMarkup repaints the line's old and new area itself.
    m_pStageText->SetMarkup(kLineMarkup, MarkupText::Escape(text));
}

// The line starts 30 px in and 30 px below the middle, which is y 100 at the template height of
// 140.
void LoadingDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_pStageText->DrawAt(painter, 30, height() / 2 + 30, this, 0);
}

// Closing is refused, so only the done stage ends the splash.
void LoadingDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

void LoadingDlg::mousePressEvent(QMouseEvent* event) { m_drag.Press(*this, *event); }

void LoadingDlg::mouseMoveEvent(QMouseEvent* event) { m_drag.Move(*this, *event); }

void LoadingDlg::mouseReleaseEvent(QMouseEvent* event) { m_drag.Release(*event); }
