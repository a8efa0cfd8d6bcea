#pragma once

#include <map>
#include <string>

#include <QPointer>
#include <QWidget>

#include "client/ui/DowningItem.h"
#include "client/ui/DowningRow.h"
#include "platform/WindowHandle.h"

class MarkupText;
class OffscreenBitmap;
class QImage;
class QPainter;
class QRect;
class UiText;
struct SkinInfo;

// The content of the downloading pane: a header with the number of downloads, their total
// size and the download folder link, and one row per download with its name, progress bar,
// percentage, speed and the pause, continue and stop buttons. It has no window of its own:
// it draws on the pane, posts WM_ROW_BUTTON to the pane and WM_PANE_CHANGED with its row
// count to the download manager. It owns every text it makes.
class DowningList {
public:
    DowningList(const SkinInfo* skin, const UiText* uiText, QWidget* ownerWindow, WindowHandle hOwnerWnd,
                WindowHandle hManagerWnd, std::wstring folder);
    ~DowningList();
    DowningList(const DowningList&) = delete;
    DowningList& operator=(const DowningList&) = delete;

    // Makes the row of the item's game (state 1 or 2), updates it, or removes it (state 0).
    void SetRow(DowningItem item);
    // The progress bars into the pane's bitmap, the bitmap to the screen, then the texts.
    void DrawRows(QPainter& painter, OffscreenBitmap& bitmap, const QRect& paintRect);

    void OnPauseClick(MarkupText* text, int id);
    void OnContinueClick(MarkupText* text, int id);
    void OnStopClick(MarkupText* text, int id);
    void OpenDownloadFolder(MarkupText* text, int parameter);

    const std::map<int, DowningRow>& Rows() const { return m_rowWidgets; }
    const MarkupText* CountText() const { return m_pCountText; }
    const MarkupText* TotalText() const { return m_pTotalText; }

private:
    void Layout();
    void MakeRow(const DowningItem& item);
    void DestroyRow(DowningRow& row);
    void SetSpeed(DowningRow& row, int speed);
    void ShowPaused(DowningRow& row, bool paused);
    void InvalidateBar(const DowningRow& row);
    void PostRowButton(int id, unsigned button);
    void DrawBar(OffscreenBitmap& bitmap, const DowningRow& row) const;

    std::wstring m_strFolder;
    std::map<int, DowningRow> m_rowWidgets;
    const SkinInfo* m_pSkin;
    const UiText* m_pUiText;
    QPointer<QWidget> m_pOwner;
    WindowHandle m_hOwnerWnd;
    WindowHandle m_hManagerWnd;
    const QImage* m_pProgressImage;  // the skin's
    std::wstring m_face;
    MarkupText* m_pRowLine = nullptr;
    MarkupText* m_pHeaderLine = nullptr;
    MarkupText* m_pHeadText1 = nullptr;
    MarkupText* m_pCountText = nullptr;
    MarkupText* m_pHeadText2 = nullptr;
    MarkupText* m_pTotalText = nullptr;
    MarkupText* m_pFolderLink = nullptr;
};
