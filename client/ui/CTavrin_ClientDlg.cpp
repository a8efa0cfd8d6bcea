#include "client/ui/CTavrin_ClientDlg.h"

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSystemTrayIcon>

#include "client/core/DownControlThread.h"
#include "client/core/DownloadMessages.h"
#include "client/core/FoldersInTheWay.h"
#include "client/core/GameStateSaver.h"
#include "client/core/UnzipMessages.h"
#include "client/core/UnzipThread.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/CheckDetialDlg.h"
#include "client/ui/DownloadManagerMessages.h"
#include "client/ui/GameDetailPanel.h"
#include "client/ui/GameDownloadAddress.h"
#include "client/ui/GameSetDlg.h"
#include "client/ui/InfoScreen.h"
#include "client/ui/ListDlg.h"
#include "client/ui/ListItems.h"
#include "client/ui/MainWindowMessages.h"
#include "client/ui/MarkupValues.h"
#include "client/ui/MsgBoxQueue.h"
#include "client/ui/QuitSignals.h"
#include "client/ui/SubClassBar.h"
#include "client/ui/TopBar.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "platform/DialogResult.h"
#include "platform/Files.h"
#include "platform/OwnerModal.h"
#include "platform/Processes.h"
#include "platform/QuitChannelListener.h"
#include "platform/TextCodec.h"
#include "platform/TextEncoding.h"

namespace {

const wchar_t* const kTitle = L"Orbelle";
const wchar_t* const kStatesUnsaved = L"无法保存游戏状态，请检查磁盘空间和权限！";
const wchar_t* const kCatalogueUnkept = L"游戏列表损坏，且无法另存，请检查程序目录的权限！";
// Shown by the top bar's contact link.
const wchar_t* const kContactAddress = L"support@orbelle.example";
// The skin draws the search button as a strip of faces, so it is given with its faces.
const wchar_t* const kSearchMarkup = L"/a,p5=%d,linkt='%s'/";
const wchar_t* const kSettingsMarkup = L"/a,p5=%d/";
const wchar_t* const kLabelMarkup = L"/c=%x,font,font_face=%s,font_height=%d/%s";
constexpr int kSearchLabel = 9;
constexpr int kSettingsLabel = 10;
constexpr int kSearchButton = 0;
constexpr int kSettingsButton = 1;
// The class of the day's newest games, shown first.
constexpr int kNewestClass = 99;
// "打开游戏"
constexpr int kOpenGameLabel = 30;

constexpr int kDownloadTickMs = 1000;
constexpr int kResumeDelayMs = 10;
constexpr int kTrayFrameMs = 70;
constexpr int kTrayFrames = 5;
// How often the game table is compared with what reached the files: a change is on disk
// well within a second, and a burst of changes goes out in one write.
constexpr int kStateWatchMs = 250;

// The outlines of the picture area, the right panel and the search box.
constexpr QRgb kOutlineColor = 0xFF295D7E;

// The saver of the running window and the thread that owns the game table. Qt ends the
// process with exit() when the display connection breaks; the last changes go out first.
GameStateSaver* g_runningSaver = nullptr;
std::thread::id g_tableThread;

void WriteStatesBeforeExit() {
    if (!g_runningSaver || std::this_thread::get_id() != g_tableThread) return;
    g_runningSaver->Watch(theApp.m_gameMap);
    g_runningSaver->Flush();
}

GameInfo* FindGame(int gameId) {
    const auto found = theApp.m_gameMap.find(std::to_string(gameId));
    return found == theApp.m_gameMap.end() ? nullptr : &found->second;
}

// "2011-3-5 9:7:2": local time without leading zeros.
std::string DownloadDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
           std::to_string(local.tm_mday) + " " + std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min) +
           ":" + std::to_string(local.tm_sec);
}

// Whether a game's folder or its archive is still on disk.
bool StillHasFiles(int gameId) {
    std::error_code error;
    return std::filesystem::exists(Files::FromWide(theApp.m_strProgramFolder + L"game/" + std::to_wstring(gameId)),
                                   error) ||
           std::filesystem::exists(Files::FromGbk(GameArchivePath(theApp.m_strProgramFolder, gameId)), error);
}

// The name a box gives the game: its catalogue name, or its id without one.
std::wstring NameOf(const GameInfo& game) {
    return LocalToWide(game.name.empty() ? game.id : game.name);
}

// What the failure box tells of a game whose download or unpacking failed for the reason a worker
// or the unzip thread gave (a DownloadFailure); the name is filled in by the caller.
DownloadFailureTeller::Failure FailureOf(int gameId, LPARAM reason) {
    DownloadFailureTeller::Failure failure;
    if (reason == DF_NO_ROOM) {
        failure.kind = DownloadFailureTeller::Kind::NoRoom;
    } else if (reason == DF_FOLDER_IN_THE_WAY) {
        failure.kind = DownloadFailureTeller::Kind::FolderInTheWay;
        // Named from the program folder, where the user finds it.
        const std::optional<std::wstring> folder = FoldersInTheWay::Take(gameId);
        failure.path = L"game/" + std::to_wstring(gameId) + (folder ? L"/" + *folder : std::wstring());
    }
    return failure;
}

// Where a download's end leaves its game: downloaded now, or not downloaded at all.
void MarkDownloadEnded(GameInfo& game, bool failed) {
    game.state = failed ? GS_NONE : GS_DOWNLOADED;
    if (!failed) game.dawndate = DownloadDate();
}

// A rectangle outline with rounded corners of radius r, as lines and quarter arcs.
void DrawRoundRect(QPainter& painter, int x, int y, int w, int h, int r) {
    painter.drawLine(x + r, y, x + w - r, y);
    painter.drawLine(x + r, y + h, x + w - r, y + h);
    painter.drawLine(x, y + r, x, y + h - r);
    painter.drawLine(x + w, y + r, x + w, y + h - r);
    if (r == 0) return;
    const int d = 2 * r;
    painter.drawArc(x, y, d, d, 180 * 16, -90 * 16);
    painter.drawArc(x + w - d, y + h - d, d, d, 0, -90 * 16);
    painter.drawArc(x + w - d, y, d, d, 90 * 16, -90 * 16);
    painter.drawArc(x, y + h - d, d, d, 270 * 16, -90 * 16);
}

}  // namespace

CTavrin_ClientDlg::CTavrin_ClientDlg()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_failureTeller([this](const std::wstring& text) { ShowBox(kTitle, text); }) {
    // The window paints every pixel itself; nothing is erased beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    RegisterMessages();
}

CTavrin_ClientDlg::~CTavrin_ClientDlg() {
    m_downloadTick.stop();
    m_resumeTimer.stop();
    m_trayTimer.stop();
    m_stateWatch.stop();
    if (g_runningSaver == m_pStateSaver.get()) g_runningSaver = nullptr;
    if (m_pDownControlThread) m_pDownControlThread->StopAll();
    MarkupLibrary& library = *GetSonicUI();
    for (MarkupText* text : {m_pSearchButton, m_pSettingsButton, m_pSettingsLabel}) library.DestroyObject(text);
}

void CTavrin_ClientDlg::RegisterMessages() {
    // Once the window has ended, what is still queued changes nothing: the exit has settled
    // every download and the states it saves. Only a quit request still counts.
    const auto on = [this](UINT message, MessageMap::Handler handler) {
        m_messages.On(message, [this, handler = std::move(handler)](WPARAM w, LPARAM l) {
            if (!m_bEnded) handler(w, l);
        });
    };
    on(WM_SELECT_CLASS, [this](WPARAM w, LPARAM) { OnSelectClass(w); });
    on(WM_SELECT_SUBCLASS, [this](WPARAM w, LPARAM) { OnSelectSubClass(w); });
    on(WM_CAPTION_BUTTON, [this](WPARAM w, LPARAM) { OnCaptionButton(w); });
    on(WM_SHOW_LIST, [this](WPARAM w, LPARAM) { OnShowList(w); });
    on(WM_GAME_ACTION, [this](WPARAM w, LPARAM) { OnGameAction(w); });
    on(WM_OPEN_DIALOG, [this](WPARAM w, LPARAM) { OnOpenDialog(w); });
    on(WM_REQUEST_PROGRESS, [this](WPARAM w, LPARAM) { OnRequestProgress(w); });
    on(WM_LOCAL_GAME_ACTION, [this](WPARAM w, LPARAM l) { OnLocalGameAction(w, l); });
    on(WM_SHOW_GAME, [this](WPARAM w, LPARAM) { OnShowGame(w); });
    on(WM_DOWNLOAD_STATUS, [this](WPARAM w, LPARAM l) { OnDownloadStatus(w, l); });
    on(WM_GAME_PROGRESS, [this](WPARAM w, LPARAM l) { OnGameProgress(w, l); });
    on(WM_DOWNLOAD_RESULT, [this](WPARAM w, LPARAM l) { OnDownloadResult(w, l); });
    on(WM_DOWNLOAD_COUNT, [this](WPARAM w, LPARAM) { OnDownloadCount(w); });
    on(WM_STATES_UNSAVED, [this](WPARAM, LPARAM) { TellStatesUnsaved(); });
    on(WM_COMMAND, [this](WPARAM w, LPARAM) {
        if (LowWord(w) == ID_TRAY_EXIT) OnExit();
    });
    m_messages.On(WM_CLIENT_QUIT, [this](WPARAM, LPARAM) { OnClientQuit(); });

    m_downloadTick.setInterval(kDownloadTickMs);
    connect(&m_downloadTick, &QTimer::timeout, this, [this] {
        if (m_pDownControlThread) m_pDownControlThread->PostThreadMessage(WM_REPORT_PROGRESS, 0, 0);
    });
    m_resumeTimer.setSingleShot(true);
    m_resumeTimer.setInterval(kResumeDelayMs);
    connect(&m_resumeTimer, &QTimer::timeout, this, [this] { ResumeDownloads(); });
    m_trayTimer.setInterval(kTrayFrameMs);
    connect(&m_trayTimer, &QTimer::timeout, this, [this] { OnTrayAnimation(); });
    m_stateWatch.setInterval(kStateWatchMs);
    connect(&m_stateWatch, &QTimer::timeout, this, [this] { m_pStateSaver->Watch(theApp.m_gameMap); });
}

int CTavrin_ClientDlg::DoModal() {
    OnInitDialog();
    m_loop.exec();
    return m_result;
}

void CTavrin_ClientDlg::EndDialog(int result) {
    m_result = result;
    m_bEnded = true;
    hide();
    StopKeepingStates();
    m_loop.exit(result);
}

void CTavrin_ClientDlg::StartKeepingStates() {
    m_pStateSaver = std::make_unique<GameStateSaver>(theApp.m_strProgramFolder, Handle());
    m_pStateSaver->Watch(theApp.m_gameMap);
    m_stateWatch.start();
    static const bool registered = std::atexit(WriteStatesBeforeExit) == 0;
    if (registered) {
        g_runningSaver = m_pStateSaver.get();
        g_tableThread = std::this_thread::get_id();
    }
}

void CTavrin_ClientDlg::StopKeepingStates() {
    m_stateWatch.stop();
    if (g_runningSaver == m_pStateSaver.get()) g_runningSaver = nullptr;
    if (!m_pStateSaver) return;
    m_pStateSaver->Watch(theApp.m_gameMap);
    m_pStateSaver->Flush();
    m_pStateSaver.reset();
}

void CTavrin_ClientDlg::TellStatesUnsaved() {
    // The saver tells once for each run of failed writes, while it goes on trying; a later run
    // that comes while this box is still open is the same box and adds no second one.
    ShowBox(kTitle, kStatesUnsaved);
}

int CTavrin_ClientDlg::TellExitSaveFailed() {
    std::fprintf(stderr, "%s: %s\n", TextCodec::WideToUtf8(kTitle).c_str(),
                 TextCodec::WideToUtf8(kStatesUnsaved).c_str());
    // A quit request waits for nobody.
    if (m_bQuitRequested) return IDCANCEL;
    // The window has ended: the box stands alone, centred on the screen.
    return MsgBoxQueue::Run(kTitle, kStatesUnsaved, false, nullptr);
}

void CTavrin_ClientDlg::TellUnreadableCatalogue() {
    // Told once.
    if (theApp.m_catalogueUnkept) {
        theApp.m_catalogueUnkept = false;
        ShowBox(kTitle, kCatalogueUnkept);
    }
    if (theApp.m_setAsideCatalogue.empty()) return;
    const std::wstring keptAs = TextCodec::Utf8ToWide(theApp.m_setAsideCatalogue.filename().string());
    theApp.m_setAsideCatalogue.clear();
    ShowBox(kTitle, L"游戏列表损坏，另存为 " + keptAs);
}

void CTavrin_ClientDlg::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;
    const SkinInfo& skin = *theApp.m_pSkin;
    setWindowIcon(skin.mainIcon);
    setWindowTitle(QString::fromStdWString(kTitle));

    CreateToolTexts();
    CreateTray();

    m_pSearchEdit = new QLineEdit(this);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    font.setStyleHint(QFont::SansSerif);
    m_pSearchEdit->setFont(font);
    m_pSearchEdit->setFrame(false);
    m_pSearchEdit->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffff; color: #1c2a36; border: none; }"));

    m_pListDlg = new ListDlg(this, Handle());
    m_pListDlg->show();
    m_pInfoScreen = new InfoScreen(this);
    m_pInfoScreen->show();
    StartThreads();
    // Ctrl+C and the session's end take the updater's road: dialogs closed, states saved. They
    // are caught before the window can be found, so whoever finds it can also end it so.
    new QuitSignals([this] { PostToSelf(WM_CLIENT_QUIT, 0); }, this);
    m_pQuitChannel = new QuitChannelListener(kTitle, Handle(), WM_CLIENT_QUIT, this);
    m_pQuitChannel->Listen();
    CreatePanels();

    SetWindowShape(kMinWidth, kMinHeight);
    BuildBackground(kMinWidth, kMinHeight);
    resize(kMinWidth, kMinHeight);
    LayOut(kMinWidth, kMinHeight);

    StartKeepingStates();
    m_resumeTimer.start();
    m_downloadTick.start();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    QTimer::singleShot(0, this, [this] { TellUnreadableCatalogue(); });
    StartUpdater();
    m_pSearchEdit->setFocus();
}

void CTavrin_ClientDlg::CreateToolTexts() {
    const SkinInfo& skin = *theApp.m_pSkin;
    const UiText& uiText = *theApp.m_pUiText;
    MarkupLibrary& library = *GetSonicUI();
    m_pSearchButton = library.CreateText();
    m_pSearchButton->SetMarkup(kSearchMarkup, MarkupValues::ImageId(skin.searchButtonImage),
                               MarkupValues::Label(uiText, kSearchLabel));
    m_pSearchButton->SetClickCallback(MarkupText::kClickEvent, kSearchButton, this,
                                      &CTavrin_ClientDlg::OnToolbarClick);
    m_pSettingsButton = library.CreateText();
    m_pSettingsButton->SetMarkup(kSettingsMarkup, MarkupValues::ImageId(skin.settingsButtonImage));
    m_pSettingsButton->SetClickCallback(MarkupText::kClickEvent, kSettingsButton, this,
                                        &CTavrin_ClientDlg::OnToolbarClick);
    m_pSettingsLabel = library.CreateText();
    m_pSettingsLabel->SetMarkup(kLabelMarkup, skin.toolLabelStyle.color, LocalToWide(skin.fontFace),
                                skin.toolLabelStyle.height, MarkupValues::Label(uiText, kSettingsLabel));
}

void CTavrin_ClientDlg::CreateTray() {
    m_pTray = new QSystemTrayIcon(theApp.m_pSkin->mainIcon, this);
    m_pTray->setToolTip(QString::fromStdWString(kTitle));
    auto* menu = new QMenu(this);
    // The menu only posts its command: the exit, and any box it opens, runs from the window's
    // queue once the menu has closed, not inside the menu's own handling.
    connect(menu->addAction(QStringLiteral("退出")), &QAction::triggered, this,
            [this] { PostToSelf(WM_COMMAND, ID_TRAY_EXIT); });
    m_pTray->setContextMenu(menu);
    connect(m_pTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Some trays never report a double click.
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) ShowFromTray();
    });
    m_pTray->show();
}

void CTavrin_ClientDlg::StartThreads() {
    m_pDownControlThread = std::make_unique<DownControlThread>(Handle(), theApp);
    m_pDownControlThread->Start();
    m_pUnzipThread = std::make_unique<UnzipThread>(Handle(), theApp);
    m_pUnzipThread->Start();
    // Unpackings that a quit cut or a kill broke off are finished or cleared in the background,
    // before any download or run of this start can touch their games.
    m_pUnzipThread->TakeUpUnfinishedUnpackings();
}

void CTavrin_ClientDlg::StartUpdater() {
    // The updater checks for a newer client; without one nothing happens.
    const std::filesystem::path folder = Files::FromWide(theApp.m_strProgramFolder);
    const std::filesystem::path updater = folder / "Novalift";
    std::error_code error;
    if (std::filesystem::is_regular_file(updater, error)) Processes::StartDetached(updater, {}, folder);
}

void CTavrin_ClientDlg::CreatePanels() {
    m_pTopBar = std::make_unique<TopBar>(this, Handle(), theApp.m_pSkin.get(), theApp.m_pUiText.get(),
                                         theApp.m_pSetInfo.get());
    m_pTopBar->ShowClasses(theApp.m_classMap);
    m_bOnlineList = true;
    PostToSelf(WM_SHOW_LIST, MakeParam(LK_ONLINE, 0));
    m_pTopBar->SetCurrentListTab(TopBar::kOnlineTab);
    for (const auto& [key, info] : theApp.m_classMap) {
        const int classId = MarkupValues::LeadingNumber(key);
        auto bar = std::make_unique<SubClassBar>(this, Handle(), theApp.m_pSkin.get(), theApp.m_pUiText.get());
        bar->SetSubClasses(classId, info.subClassMap);
        m_subClassBars[classId] = std::move(bar);
    }
    m_pDetailPanel = std::make_unique<GameDetailPanel>(theApp.m_pSkin.get(), theApp.m_pUiText.get(), this, Handle(),
                                                       m_pInfoScreen, theApp.m_strProgramFolder);
    m_pTopBar->SelectClass(nullptr, kNewestClass);
}

const SubClassBar* CTavrin_ClientDlg::SubClassBarOf(int classId) const {
    const auto found = m_subClassBars.find(classId);
    return found == m_subClassBars.end() ? nullptr : found->second.get();
}

void CTavrin_ClientDlg::SetWindowShape(int width, int height) {
    // Rounded top corners, square bottom corners.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, width, height - 9), 4.5, 4.5);
    QRegion region(rounded.toFillPolygon().toPolygon());
    region = region.united(QRect(0, 9, width, height - 9));
    setMask(region);
}

void CTavrin_ClientDlg::BuildBackground(int W, int H) {
    const SkinInfo& skin = *theApp.m_pSkin;
    QImage composed(W, H, QImage::Format_ARGB32_Premultiplied);
    composed.fill(Qt::black);
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!skin.frameImage.isNull()) {
        const struct {
            QRect source, target;
        } slices[] = {
            {{0, 0, 830, 75}, {0, 0, 830, 75}},
            {{830, 0, 10, 75}, {830, 0, W - 960, 75}},
            {{840, 0, 130, 75}, {W - 130, 0, 130, 75}},
            {{0, 590, 900, 40}, {0, H - 40, 900, 40}},
            {{900, 590, 10, 40}, {900, H - 40, W - 960, 40}},
            {{910, 590, 60, 40}, {W - 60, H - 40, 60, 40}},
            {{0, 76, 5, 10}, {0, 75, 5, H - 115}},
            {{965, 76, 5, 10}, {W - 5, 75, 5, H - 115}},
            {{5, 75, 960, 515}, {5, 75, W - 10, H - 115}},
        };
        for (const auto& slice : slices)
            if (!slice.target.isEmpty()) painter.drawImage(slice.target, skin.frameImage, slice.source);
    }
    const SkinRect& L = skin.leftAreaMargins;
    const SkinRect& R = skin.rightPanelMargins;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor::fromRgba(kOutlineColor), 1));
    DrawRoundRect(painter, L.left, L.top, W - L.left - L.right, H - L.top - L.bottom - 93, 0);
    DrawRoundRect(painter, W - R.left, R.top, R.left - R.right, H - R.top - R.bottom, 5);
    DrawRoundRect(painter, W - R.left + 8, R.top + 13, 242, 24, 5);
    painter.drawLine(L.left, H - L.bottom - 127, W - L.right, H - L.bottom - 127);
    painter.drawLine(W - R.left, R.top + 74, W - R.right, R.top + 74);
    if (!skin.barImage.isNull())
        painter.drawImage(QRect(L.left + 1, H - L.bottom - 126, W - L.left - L.right - 2, 32), skin.barImage);
    painter.end();
    m_pBackground.Reset(composed.size());
    m_pBackground.DrawImage(composed, composed.rect());
}

void CTavrin_ClientDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int cx = width();
    const int cy = height();
    SetWindowShape(cx, cy);
    BuildBackground(cx, cy);
    LayOut(cx, cy);
    update();
    if (cx < kMinWidth || cy < kMinHeight) resize(kMinWidth, kMinHeight);
}

void CTavrin_ClientDlg::LayOut(int cx, int cy) {
    const SkinRect& L = theApp.m_pSkin->leftAreaMargins;
    const SkinRect& R = theApp.m_pSkin->rightPanelMargins;
    if (m_pListDlg)
        m_pListDlg->setGeometry(cx - R.left + 4, R.top + 76, R.left - R.right - 6, cy - R.bottom - R.top - 78);
    if (m_pSearchEdit) m_pSearchEdit->setGeometry(cx - R.left + 10, R.top + 15, 240, 22);
    if (m_pDetailPanel) {
        m_pDetailPanel->Resize(cx, cy);
        m_pDetailPanel->RefreshView();
    }
    if (m_pInfoScreen)
        m_pInfoScreen->setGeometry(L.left + 1, L.top + 1, cx - L.right - L.left - 2, cy - L.bottom - L.top - 128);
}

void CTavrin_ClientDlg::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    m_pBackground.Blit(painter, event->rect());
    if (m_pTopBar) m_pTopBar->Paint(painter);
    if (const auto bar = m_subClassBars.find(m_nClassId); bar != m_subClassBars.end()) bar->second->Paint(painter);
    if (m_pDetailPanel) m_pDetailPanel->Paint(painter, this);
    const SkinRect& R = theApp.m_pSkin->rightPanelMargins;
    const int W = width();
    if (m_pSearchButton) m_pSearchButton->DrawAt(painter, W - R.left + 255, R.top + 15, this);
    if (m_pSettingsButton) m_pSettingsButton->DrawAt(painter, W - 60, 20, this);
    if (m_pSettingsLabel) m_pSettingsLabel->DrawAt(painter, W - 52, 43, this);
}

void CTavrin_ClientDlg::mousePressEvent(QMouseEvent* event) {
    if (!m_bMaximized) m_drag.Press(*this, *event);
    QWidget::mousePressEvent(event);
}

void CTavrin_ClientDlg::mouseMoveEvent(QMouseEvent* event) {
    m_drag.Move(*this, *event);
    QWidget::mouseMoveEvent(event);
}

void CTavrin_ClientDlg::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.Release(*event);
    QWidget::mouseReleaseEvent(event);
}

void CTavrin_ClientDlg::keyPressEvent(QKeyEvent* event) {
    // Enter runs the search; Esc does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    if (event->key() == Qt::Key_Escape) return;
    QWidget::keyPressEvent(event);
}

void CTavrin_ClientDlg::closeEvent(QCloseEvent* event) {
    // The system close command does not close the window; the client ends through OnExit.
    if (m_loop.isRunning() && isVisible()) event->ignore();
}

void CTavrin_ClientDlg::OnOK() { Search(); }

void CTavrin_ClientDlg::OnToolbarClick(MarkupText*, int parameter) {
    if (parameter == kSettingsButton)
        OpenSettings();
    else
        Search();
}

void CTavrin_ClientDlg::OpenSettings() {
    auto dialog = std::make_unique<GameSetDlg>();
    m_pGameSetDlg = dialog.get();
    OwnerModal::Exec(*dialog, this);
    m_pGameSetDlg = nullptr;
}

void CTavrin_ClientDlg::OpenDownloadManager() {
    auto dialog = std::make_unique<CheckDetialDlg>(Handle());
    m_pDownloadManager = dialog.get();
    OwnerModal::Exec(*dialog, this);
    m_pDownloadManager = nullptr;
}

void CTavrin_ClientDlg::PostToDownloadManager(UINT message, WPARAM wParam, LPARAM lParam) const {
    if (m_pDownloadManager) PostMessage(m_pDownloadManager->Handle(), message, wParam, lParam);
}

void CTavrin_ClientDlg::Search() {
    if (!m_pSearchEdit || !m_pListDlg) return;
    const std::wstring text = m_pSearchEdit->text().toStdWString();
    if (text.empty()) {
        ShowBox(L"Warning", L"请输入搜索关键词！");
        return;
    }
    m_pListDlg->SetSearchText(text);
    SetTabCount(m_bOnlineList ? TopBar::kOnlineTab : TopBar::kLocalTab, m_pListDlg->GameCount());
}

void CTavrin_ClientDlg::ShowBox(const wchar_t* title, const std::wstring& text) const {
    RunBox(title, text, false);
}

int CTavrin_ClientDlg::RunBox(const wchar_t* title, const std::wstring& text, bool twoButtons) const {
    // Once the window has ended, no box may hold the client: it counts as cancelled.
    if (m_bEnded) return IDCANCEL;
    return MsgBoxQueue::Run(title, text, twoButtons, this);
}

void CTavrin_ClientDlg::OnCaptionButton(WPARAM wParam) {
    switch (HighWord(wParam)) {
    case CB_CLOSE:
        if (theApp.m_pSetInfo->exit)
            HideToTray();
        else
            OnExit();
        break;
    case CB_MAXIMIZE:
        m_bMaximized = true;
        m_rcRestore = geometry();
        if (const QScreen* screen = this->screen()) setGeometry(screen->availableGeometry());
        break;
    case CB_RESTORE:
        m_bMaximized = false;
        setGeometry(m_rcRestore);
        break;
    case CB_MINIMIZE:
        showMinimized();
        break;
    default:
        break;
    }
}

void CTavrin_ClientDlg::HideToTray() {
    // Without a tray there is no "退出" to come back to, and minimizing may do nothing at all:
    // closing then ends the client, as with the option off.
    if (m_pTray && m_pTray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        OnExit();
}

void CTavrin_ClientDlg::ShowFromTray() {
    showNormal();
    raise();
    activateWindow();
}

void CTavrin_ClientDlg::OnExit() {
    if (m_bEnded) return;
    // One warning at a time: a further "退出" brings the open one forward.
    if (m_pDownloadManager) {
        ShowBox(L"Warning", L"请关闭查看详情窗体！");
        return;
    }
    if (m_pGameSetDlg) {
        ShowBox(L"Warning", L"请关闭设置窗体！");
        return;
    }
    // A box open or waiting at this moment ends as if cancelled, so the exit does not wait for it.
    MsgBoxQueue::EndAll();
    m_bTrayAnimating = false;
    m_trayTimer.stop();
    SetTrayIcon(-1, QString::fromStdWString(kTitle));
    EndWithWorkSettled();
}

void CTavrin_ClientDlg::OnClientQuit() {
    m_bQuitRequested = true;
    if (m_bEnded) {
        // After the end, only the exit's own box can be open.
        MsgBoxQueue::EndAll();
        return;
    }
    // Nothing waits for an answer: open and waiting boxes end as if cancelled, and the dialogs
    // end at once, past their own handlers, so the settings dialog stores nothing.
    MsgBoxQueue::EndAll();
    if (m_pDownloadManager) m_pDownloadManager->QDialog::done(IDOK);
    if (m_pGameSetDlg) m_pGameSetDlg->QDialog::done(IDOK);
    EndWithWorkSettled();
}

void CTavrin_ClientDlg::EndWithWorkSettled() {
    hide();
    if (m_pTray) m_pTray->hide();
    // Every unpacking under way, the downloads' and the unzip thread's, gets the same grace, and
    // then all are cut at once; what they leave is cleared at the next start, not on the way out.
    const auto finishUntil = std::chrono::steady_clock::now() + DownControlThread::kUnpackingGrace;
    if (m_pUnzipThread) m_pUnzipThread->RequestStop();
    // The workers' last words and the removals asked for are read before the states are saved:
    // a download that ended meanwhile is saved as it ended.
    if (m_pDownControlThread)
        for (const auto& [gameId, status] : m_pDownControlThread->StopAll(finishUntil))
            m_endingDownloads[gameId] = status != DL_COMPLETE;
    for (const auto& [gameId, failed] : m_endingDownloads) {
        GameInfo* game = FindGame(gameId);
        // A later download's end may have come first; a game no longer downloading stays.
        if (game && (game->state == GS_DOWNLOADING || game->state == GS_PAUSED || game->state == GS_CONNECTING))
            MarkDownloadEnded(*game, failed);
    }
    m_endingDownloads.clear();
    // The unzip thread ends the runs and deletions asked of it. A game it could not end or remove
    // still has its files, and goes back to the trash, as its answer would have said.
    if (m_pUnzipThread) m_pUnzipThread->Stop(finishUntil);
    for (const int gameId : m_pendingDeletions) {
        GameInfo* game = FindGame(gameId);
        if (game && game->state == GS_NONE && StillHasFiles(gameId)) game->state = GS_TRASH;
    }
    m_pendingDeletions.clear();
    EndDialog(IDOK);
}

void CTavrin_ClientDlg::OnDownloadCount(WPARAM wParam) {
    m_nDownloadCount = static_cast<int>(HighWord(wParam));
    if (m_nDownloadCount > 0 && !m_bTrayAnimating) {
        m_bTrayAnimating = true;
        m_nTrayFrame = 0;
        m_trayTimer.start();
    } else if (m_nDownloadCount == 0) {
        m_bTrayAnimating = false;
        m_trayTimer.stop();
        SetTrayIcon(-1, QString::fromStdWString(kTitle));
    }
}

void CTavrin_ClientDlg::OnTrayAnimation() {
    SetTrayIcon(m_nTrayFrame, QStringLiteral("%1个游戏正在下载").arg(m_nDownloadCount));
    m_nTrayFrame = (m_nTrayFrame + 1) % kTrayFrames;
}

void CTavrin_ClientDlg::SetTrayIcon(int frame, const QString& tip) {
    if (!m_pTray) return;
    const SkinInfo& skin = *theApp.m_pSkin;
    m_pTray->setIcon(frame < 0 ? skin.mainIcon : skin.trayIcons[frame]);
    m_pTray->setToolTip(tip);
}

void CTavrin_ClientDlg::PostToSelf(UINT message, WPARAM wParam, LPARAM lParam) const {
    PostMessage(Handle(), message, wParam, lParam);
}

// --- Message hub ---

void CTavrin_ClientDlg::OnSelectClass(WPARAM wParam) {
    if (const auto old = m_subClassBars.find(m_nClassId); old != m_subClassBars.end()) old->second->Show(false);
    m_nClassId = static_cast<int>(HighWord(wParam));
    if (const auto bar = m_subClassBars.find(m_nClassId); bar != m_subClassBars.end()) bar->second->Show(true);
    update();
}

void CTavrin_ClientDlg::OnSelectSubClass(WPARAM wParam) {
    const int classId = static_cast<int>(HighWord(wParam));
    const int subClassId = static_cast<int>(LowWord(wParam));
    if (classId != m_nClassId) return;
    const auto info = theApp.m_classMap.find(std::to_string(classId));
    if (info == theApp.m_classMap.end() || !info->second.subClassMap.contains(std::to_string(subClassId))) return;
    m_nSubClassId = subClassId;
    PostToSelf(WM_SHOW_LIST, MakeParam(LK_ONLINE, 0));
    m_pTopBar->SetCurrentListTab(TopBar::kOnlineTab);
}

void CTavrin_ClientDlg::OnShowList(WPARAM wParam) {
    switch (HighWord(wParam)) {
    case LK_ONLINE:
        m_bOnlineList = true;
        ShowList(false, LIST_SORT_ID);
        break;
    case LK_LOCAL:
        m_bOnlineList = false;
        ShowList(true, LIST_SORT_DAWNDATE);
        break;
    default:
        break;
    }
    RefreshTabCounts();
}

void CTavrin_ClientDlg::ShowList(bool local, int sortType) {
    if (m_pListDlg) m_pListDlg->ShowList(m_nClassId, m_nSubClassId, local, sortType, false);
}

void CTavrin_ClientDlg::RebuildList(bool local, int sortType) {
    // Only the user leaves a search result: a rebuild runs the same search on the new states.
    if (!m_pListDlg) return;
    m_pListDlg->ShowList(m_nClassId, m_nSubClassId, local, sortType, m_pListDlg->IsSearchResult());
}

void CTavrin_ClientDlg::SetDownloadState(int gameId, int status, int percent) {
    if (m_pDetailPanel) m_pDetailPanel->SetDownloadState(gameId, status, percent);
}

void CTavrin_ClientDlg::RefreshTabCounts() {
    const auto info = theApp.m_classMap.find(std::to_string(m_nClassId));
    if (info == theApp.m_classMap.end()) return;
    const auto sub = info->second.subClassMap.find(std::to_string(m_nSubClassId));
    if (sub == info->second.subClassMap.end()) return;
    int online = 0;
    for (const auto& [id, name] : sub->second.gameNameMap) {
        const auto game = theApp.m_gameMap.find(id);
        if (game == theApp.m_gameMap.end()) continue;
        const int state = game->second.state;
        if (state == GS_NONE || state == GS_DOWNLOADING || state == GS_PAUSED || state == GS_CONNECTING) ++online;
    }
    int local = 0;
    for (const auto& [id, game] : theApp.m_gameMap)
        if (game.state == GS_DOWNLOADED) ++local;
    SetTabCount(TopBar::kOnlineTab, online);
    SetTabCount(TopBar::kLocalTab, local);
}

void CTavrin_ClientDlg::SetTabCount(int tab, int count) {
    // The tab whose list shows a search result keeps the search mark and the number found,
    // whatever else changed the counts.
    const int shownTab = m_bOnlineList ? TopBar::kOnlineTab : TopBar::kLocalTab;
    if (tab == shownTab && m_pListDlg && m_pListDlg->IsSearchResult())
        m_pTopBar->SetTabCounts(tab, 1, m_pListDlg->GameCount());
    else
        m_pTopBar->SetTabCounts(tab, 0, count);
}

void CTavrin_ClientDlg::OnGameAction(WPARAM wParam) {
    const int gameId = static_cast<int>(HighWord(wParam));
    switch (LowWord(wParam)) {
    case GA_CANCEL:
        PostToSelf(WM_DOWNLOAD_STATUS, MakeParam(gameId, DL_INCOMPLETE), DF_CANCELLED);
        break;
    case GA_PAUSE:
        PostToSelf(WM_DOWNLOAD_STATUS, MakeParam(gameId, DL_PAUSE));
        break;
    case GA_RESUME:
        PostToSelf(WM_DOWNLOAD_STATUS, MakeParam(gameId, DL_RESUME));
        break;
    case GA_DOWNLOAD: {
        const GameInfo* game = FindGame(gameId);
        if (!game || game->state == GS_DOWNLOADING) return;
        Files::CreateFolderIfAbsent(Files::FromWide(theApp.m_strProgramFolder + L"download"));
        AddDownloadOf(gameId, game->sizetext);
        break;
    }
    default:
        break;
    }
}

void CTavrin_ClientDlg::AddDownloadOf(int gameId, const std::string& sizeText) {
    const int result = m_pDownControlThread->AddDownload(gameId, GameArchivePath(theApp.m_strProgramFolder, gameId),
                                                         GameArchiveUrl(gameId), sizeText, 0);
    if (result == DownControlThread::kAdded)
        PostToDownloadManager(WM_DOWNLOAD_CHANGED, 0, 0);
    else
        ShowAddRefusal(result);
}

void CTavrin_ClientDlg::ShowAddRefusal(int result) const {
    if (result == DownControlThread::kLimitReached)
        ShowBox(kTitle, L"下载个数达到最大！");
    else if (result == DownControlThread::kNoSpace)
        ShowBox(kTitle, L"磁盘空间不足，请清理磁盘！");
}

void CTavrin_ClientDlg::OnOpenDialog(WPARAM wParam) {
    switch (HighWord(wParam)) {
    case DK_CONTACT:
        ShowBox(L"联系我们", kContactAddress);
        break;
    case DK_DOWNLOAD_MANAGER:
        OpenDownloadManager();
        break;
    default:
        break;
    }
}

void CTavrin_ClientDlg::OnRequestProgress(WPARAM wParam) {
    m_pDownControlThread->PostThreadMessage(WM_REPORT_PROGRESS_TO, wParam, 0);
}

void CTavrin_ClientDlg::OnLocalGameAction(WPARAM wParam, LPARAM lParam) {
    const int gameId = static_cast<int>(HighWord(wParam));
    switch (LowWord(wParam)) {
    case LA_RUN:
        m_pUnzipThread->PostThreadMessage(WM_RUN_GAME, MakeParam(gameId, 0), 0);
        break;
    case LA_DELETE:
        m_pendingDeletions.insert(gameId);
        m_pUnzipThread->PostThreadMessage(WM_DELETE_GAME, MakeParam(gameId, 0), 0);
        break;
    case LA_RUN_RESULT:
        OnRunResult(gameId, HighWord(static_cast<WPARAM>(lParam)), LowWord(static_cast<WPARAM>(lParam)));
        break;
    case LA_DELETED:
        OnGameDeleted(gameId, LowWord(static_cast<WPARAM>(lParam)) != 0);
        break;
    case LA_LISTS_CHANGED:
        RebuildList(!m_bOnlineList, LIST_SORT_ID);
        RefreshTabCounts();
        SetDownloadState(gameId, 0, 0);
        break;
    case LA_FINISH_FAILED:
        if (const GameInfo* game = FindGame(gameId)) {
            const DownloadFailureTeller::Failure failure = FailureOf(gameId, lParam);
            m_failureTeller.FailedUnpacking(gameId, NameOf(*game), failure.kind, failure.path);
        }
        break;
    default:
        break;
    }
}

void CTavrin_ClientDlg::OnGameDeleted(int gameId, bool failed) {
    // Only the trash asks for a deletion, and it takes the game out before it asks. A game the
    // unzip thread could not end or remove still has its files, so it goes back to the trash.
    m_pendingDeletions.erase(gameId);
    GameInfo* game = FindGame(gameId);
    if (failed && game && game->state == GS_NONE) {
        game->state = GS_TRASH;
        PostToDownloadManager(WM_PANE_CHANGED, MakeParam(PC_REBUILD_PANE, GS_TRASH), 0);
    }
    const bool listed = m_pListDlg && m_pListDlg->IsListed(std::to_string(gameId));
    if (listed && !m_bOnlineList)
        RebuildList(true, LIST_SORT_ID);
    else if (!listed && m_bOnlineList)
        RebuildList(false, LIST_SORT_ID);
    RefreshTabCounts();
    if (failed)
        ShowBox(kTitle, L"删除游戏文件失败！");
    else
        SetDownloadState(gameId, 0, 0);
}

void CTavrin_ClientDlg::OnRunResult(int gameId, unsigned result, unsigned failed) {
    if (result > RR_FOLDER_IN_THE_WAY) return;
    // The detail panel's button waits in "Loading" for the answer; after a failure too it offers
    // the game again, so a failed start can be tried once more.
    if (m_pDetailPanel)
        m_pDetailPanel->SetButtonText(gameId, theApp.m_pUiText->Text(kOpenGameLabel), GameDetailPanel::kOpen);
    if (failed == 0) return;
    switch (result) {
    case RR_ZIP_OPEN_FAILED: {
        if (RunBox(kTitle, L"打开压缩包失败,是否重新下载？", true) == IDOK)
            PostToSelf(WM_GAME_ACTION, MakeParam(gameId, GA_DOWNLOAD));
        break;
    }
    case RR_UNZIP_FAILED:
        ShowBox(kTitle, L"解压失败！");
        break;
    case RR_NO_INDEX:
        ShowBox(kTitle, L"配置文件不存在！");
        break;
    case RR_NO_START_FILE:
        ShowBox(kTitle, L"可执行文件不存在！");
        break;
    case RR_NO_ROOM:
    case RR_FOLDER_IN_THE_WAY:
        // Told at once, in the words the failure box has for an unpacking that cannot go in.
        if (const GameInfo* game = FindGame(gameId)) {
            DownloadFailureTeller::Failure failure =
                FailureOf(gameId, result == RR_NO_ROOM ? DF_NO_ROOM : DF_FOLDER_IN_THE_WAY);
            failure.name = NameOf(*game);
            ShowBox(kTitle, DownloadFailureTeller::Text({failure}));
        }
        break;
    default:
        break;
    }
}

void CTavrin_ClientDlg::OnShowGame(WPARAM wParam) {
    if (!m_pDetailPanel) return;
    const GameInfo* game = FindGame(static_cast<int>(HighWord(wParam)));
    m_pDetailPanel->ShowGame(game ? *game : GameInfo());
}

void CTavrin_ClientDlg::OnDownloadStatus(WPARAM wParam, LPARAM lParam) {
    const int gameId = static_cast<int>(HighWord(wParam));
    const unsigned status = LowWord(wParam);
    GameInfo* game = FindGame(gameId);
    if (!game || status > DL_RESUME) return;
    const auto control = [&](unsigned operation, LPARAM flags) {
        m_pDownControlThread->PostThreadMessage(WM_DOWNLOAD_CONTROL, MakeParam(gameId, operation), flags);
    };
    switch (status) {
    case DL_STARTED:
        game->state = GS_CONNECTING;
        SetDownloadState(gameId, 0, 0);
        break;
    case DL_TRANSFERRING:
        game->state = GS_DOWNLOADING;
        SetDownloadState(gameId, 1, 0);
        break;
    case DL_NO_HEADERS:
    case DL_BAD_LENGTH:
    case DL_INCOMPLETE:
        if (lParam == DF_CANCELLED) {
            m_failureTeller.Cancelled(gameId);
        } else {
            const DownloadFailureTeller::Failure failure = FailureOf(gameId, lParam);
            m_failureTeller.Failed(gameId, failure.kind, failure.path);
        }
        m_endingDownloads[gameId] = true;
        control(OP_REMOVE, OP_FAILED);
        break;
    case DL_COMPLETE:
        m_endingDownloads[gameId] = false;
        control(OP_REMOVE, 0);
        break;
    case DL_PAUSE:
        control(OP_PAUSE, 0);
        break;
    case DL_RESUME:
        control(OP_RESUME, 0);
        break;
    default:
        break;
    }
}

void CTavrin_ClientDlg::OnGameProgress(WPARAM wParam, LPARAM lParam) {
    PostToDownloadManager(WM_GAME_PROGRESS, wParam, lParam);
    if (const int gameId = static_cast<int>(HighWord(wParam)); gameId != 0) {
        SetDownloadState(gameId, 1, static_cast<int>(HighWord(static_cast<WPARAM>(lParam))));
        return;
    }
    m_pTopBar->SetSpeed(std::to_string(LowWord(wParam)), TopBar::kDownloadCount);
    m_pTopBar->SetSpeed(std::to_string(LowWord(static_cast<WPARAM>(lParam))), TopBar::kSpeed);
}

void CTavrin_ClientDlg::OnDownloadResult(WPARAM wParam, LPARAM lParam) {
    const int gameId = static_cast<int>(HighWord(wParam));
    GameInfo* game = FindGame(gameId);
    if (!game) return;
    const unsigned operation = LowWord(wParam);
    const unsigned failed = HighWord(static_cast<WPARAM>(lParam));
    if (operation == OP_REMOVE) m_endingDownloads.erase(gameId);
    if (operation == OP_PAUSE) {
        game->state = GS_PAUSED;
    } else if (operation == OP_RESUME) {
        game->state = GS_DOWNLOADING;
    } else if (operation == OP_REMOVE && failed == 0) {
        MarkDownloadEnded(*game, false);
        // What the new version's files replaced goes now, in the background.
        m_pUnzipThread->PostThreadMessage(WM_REMOVE_LEFTOVERS, 0, 0);
        // The game leaves the online list, or joins the local list.
        const bool listed = m_pListDlg && m_pListDlg->IsListed(game->id);
        if (listed && m_bOnlineList)
            RebuildList(false, LIST_SORT_ID);
        else if (!listed && !m_bOnlineList)
            RebuildList(true, LIST_SORT_DAWNDATE);
        SetDownloadState(gameId, 0, 0);
        if (theApp.m_pSetInfo->autogame) PostToSelf(WM_LOCAL_GAME_ACTION, MakeParam(gameId, LA_RUN));
        RefreshTabCounts();
    } else if (operation == OP_REMOVE && failed == 1) {
        MarkDownloadEnded(*game, true);
        SetDownloadState(gameId, 0, 0);
        m_failureTeller.Removed(gameId, NameOf(*game));
    }
    PostToDownloadManager(WM_DOWNLOAD_CHANGED, wParam, lParam);
}

void CTavrin_ClientDlg::ResumeDownloads() {
    // Each kind of refusal is told once, after the walk, however many games it refused.
    bool limitReached = false;
    bool noSpace = false;
    for (auto& [key, game] : theApp.m_gameMap) {
        const int gameId = MarkupValues::LeadingNumber(game.id);
        int result = DownControlThread::kAdded;
        const auto add = [&](int paused) {
            return m_pDownControlThread->AddDownload(gameId, GameArchivePath(theApp.m_strProgramFolder, gameId),
                                                     GameArchiveUrl(gameId), game.sizetext, paused);
        };
        if (game.state == GS_DOWNLOADING) {
            const bool autodown = theApp.m_pSetInfo->autodown;
            result = add(autodown ? 0 : 1);
            game.state = result != DownControlThread::kAdded ? GS_NONE : autodown ? GS_DOWNLOADING : GS_PAUSED;
        } else if (game.state == GS_PAUSED) {
            result = add(1);
            if (result != DownControlThread::kAdded) game.state = GS_NONE;
        } else {
            continue;
        }
        limitReached = limitReached || result == DownControlThread::kLimitReached;
        noSpace = noSpace || result == DownControlThread::kNoSpace;
    }
    if (limitReached) ShowAddRefusal(DownControlThread::kLimitReached);
    if (noSpace) ShowAddRefusal(DownControlThread::kNoSpace);
}
