/*
 * Shows one row for each download that is running or paused, and keeps a DowningItem record for
 * each. It handles three message types arriving on its own message window. Records are built by
 * AddRow from theApp's game table plus progress figures, updated by download-change and progress
 * reports, and passed by value to DowningList, which owns the drawing. Row-button clicks come back
 * from the list as WM_ROW_BUTTON and go on to the main window as game actions.
 */
#include "client/ui/DowningDlg.h"

#include <cstdlib>
#include <string>

#include <QPaintEvent>
#include <QPainter>

#include "client/core/DownControlThread.h"
#include "client/core/DownloadMessages.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/DialogFrame.h"
#include "client/ui/DowningList.h"
#include "client/ui/DownloadManagerMessages.h"
#include "client/ui/MainWindowMessages.h"
#include "platform/OffscreenBitmap.h"
#include "platform/TextEncoding.h"

namespace {

// A size text in megabytes, each read in its own unit ("700K", "1.5m", "2G"); a bare number is
// in megabytes, a text without a number 0.
float SizeInMegabytes(const std::string& sizeText) {
    // The unit letters are searched in the widened text, so no byte inside a multibyte character
    // of the local encoding is taken for a unit. A text without a unit gets "m" appended: "700" is
    // read as "700m".
    const bool hasUnit = LocalToWide(sizeText).find_first_of(L"kKmMgG") != std::wstring::npos;
    return static_cast<float>(ParseSizeText(hasUnit ? sizeText : sizeText + "m") / (1024.0 * 1024.0));
}

}  // namespace

DowningDlg::DowningDlg(WindowHandle hMainWnd, WindowHandle hManagerWnd, QWidget* parent)
    : QWidget(parent),
      m_pSkin(theApp.m_pSkin.get()),
      m_pUiText(theApp.m_pUiText.get()),
      m_hMainWnd(hMainWnd),
      m_hManagerWnd(hManagerWnd) {
    // The pane paints every pixel itself; nothing is erased beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // The handlers are registered before OnInitDialog posts the progress request, so replies sent
    // to Handle() find them.
    m_messages.On(WM_ROW_BUTTON, [this](WPARAM w, LPARAM l) { OnRowButton(w, l); });
    m_messages.On(WM_DOWNLOAD_CHANGED, [this](WPARAM w, LPARAM l) { OnDownloadChanged(w, l); });
    m_messages.On(WM_GAME_PROGRESS, [this](WPARAM w, LPARAM l) { OnGameProgress(w, l); });
    OnInitDialog();
}

DowningDlg::~DowningDlg() = default;

void DowningDlg::OnInitDialog() {
    m_pRowList = std::make_unique<DowningList>(m_pSkin, m_pUiText, this, Handle(), m_hManagerWnd,
                                               theApp.m_strProgramFolder);
    // The pane sends its own handle so the main window can send progress to it.
    PostMessage(m_hMainWnd, WM_REQUEST_PROGRESS, Handle().ToParam(), 0);
}

bool DowningDlg::AddRow(int id, int percent, int speed) {
    const auto game = theApp.m_gameMap.find(std::to_string(id));
    if (game == theApp.m_gameMap.end()) return false;
    const GameInfo& info = game->second;
    DowningItem item;
    item.id = std::atoi(info.id.c_str());
    item.name = info.name;
    item.idText = info.id;
    item.sizeMB = SizeInMegabytes(info.sizetext);
    item.cominfo5 = info.cominfo5;
    item.speed = speed;
    item.percent = percent;
    item.state = info.state;
    // The record is kept even when DowningList declines to make a row because the game's state is
    // neither downloading nor paused.
    m_rows[item.id] = item;
    m_pRowList->SetRow(item);
    return true;
}

void DowningDlg::OnDownloadChanged(WPARAM wParam, LPARAM) {
    // The game id is in wParam's high word and the operation in its low word.
    const int id = static_cast<int>(HighWord(wParam));
    const unsigned operation = LowWord(wParam);
    const auto row = m_rows.find(id);
    if (row == m_rows.end()) {
        // An unknown game gets a row, at 0% and 0 KB/s, only when it is paused or resumed. Other
        // operations on it are ignored.
        if (operation == OP_PAUSE || operation == OP_RESUME) AddRow(id, 0, 0);
        return;
    }
    DowningItem& item = row->second;
    switch (operation) {
        case OP_REMOVE:
            // GS_NONE makes DowningList destroy the row. The record is erased only after SetRow
            // has copied it.
            item.state = GS_NONE;
            m_pRowList->SetRow(item);
            m_rows.erase(row);
            break;
        case OP_PAUSE:
            item.state = GS_PAUSED;
            m_pRowList->SetRow(item);
            break;
        case OP_RESUME:
            item.state = GS_DOWNLOADING;
            m_pRowList->SetRow(item);
            break;
        default:
            break;
    }
}

void DowningDlg::OnGameProgress(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(HighWord(wParam));
    if (id == 0) return;  // the total entry
    // lParam holds the percent in its high word and the speed in its low word.
    const int percent = static_cast<int>(HighWord(static_cast<std::uintptr_t>(lParam)));
    const int speed = static_cast<int>(LowWord(static_cast<std::uintptr_t>(lParam)));
    const auto row = m_rows.find(id);
    if (row == m_rows.end()) {
        AddRow(id, percent, speed);
        return;
    }
    DowningItem& item = row->second;
    item.speed = speed;
    item.percent = percent;
    // Any progress report marks the row as downloading, so a paused row shows its pause button
    // again.
    item.state = GS_DOWNLOADING;
    m_pRowList->SetRow(item);
}

void DowningDlg::OnRowButton(WPARAM wParam, LPARAM) {
    const unsigned id = HighWord(wParam);
    unsigned action = 0;
    switch (LowWord(wParam)) {
        case RB_STOP:
            action = GA_CANCEL;
            break;
        case RB_CONTINUE:
            action = GA_RESUME;
            break;
        case RB_PAUSE:
            action = GA_PAUSE;
            break;
        default:
            return;
    }
    // Row-button codes other than the three listed are dropped without a message.
    PostMessage(m_hMainWnd, WM_GAME_ACTION, MakeParam(id, action), 0);
}

void DowningDlg::paintEvent(QPaintEvent* event) {
    // Built anew on every paint: the row list draws its bars into it.
    OffscreenBitmap bitmap;
    // The frame is drawn at the widget's current size, so no resize handling is needed.
    DialogFrame::BuildPane(bitmap, m_pSkin->dialogFrameImage, size());
    QPainter painter(this);
    m_pRowList->DrawRows(painter, bitmap, event->rect());
}
