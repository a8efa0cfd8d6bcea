#pragma once

#include <array>
#include <map>
#include <string>

#include <QPoint>
#include <QWidget>

#include "client/ui/DownedItem.h"
#include "client/ui/DownedRow.h"
#include "platform/OffscreenBitmap.h"
#include "platform/WindowHandle.h"

class MarkupCanvas;
class MarkupText;
class UiText;
struct SkinInfo;

// A pane of the download manager listing the games on this computer: mode 3 the downloaded
// games, mode 4 the trash. Pages of ten rows (check box and name, info text, "打开" or
// "还原") slide side by side on one canvas; the footer holds select-all, previous and next,
// five page numbers and the delete button. Moving games to the trash, restoring them and
// deleting them for good change their state in theApp's game table; the pane reports its
// count and asks for the other pane's rebuild with WM_PANE_CHANGED, and asks the main window
// with WM_LOCAL_GAME_ACTION to run or delete a game or to refresh its lists.
class DownedDlg : public QWidget {
  public:
    static constexpr int kPageWidth = 519;

    DownedDlg(int mode, WindowHandle hMainWnd, WindowHandle hManagerWnd, QWidget* parent = nullptr);
    ~DownedDlg() override;

    // Rebuilds the rows from the game table: on page 1 with the flag set, else on the page
    // shown when it still exists. Games that stay in the pane keep their ticks.
    bool Refresh(int resetPage);
    // Makes the page's rows and slides (or jumps) there; false when there is no such page.
    bool ShowPage(int immediate, int page);

    // Click callbacks.
    void GotoPage(MarkupText* text, int page);
    void OnSelectAll(MarkupText* text, int parameter);
    void OnDeleteSelected(MarkupText* text, int parameter);
    void OpenDownloadFolder(MarkupText* text, int parameter);
    void OnRowCheck(MarkupText* text, int rowIndex);
    void OnOpenOrRestore(MarkupText* text, int rowIndex);

    int Mode() const { return m_nMode; }
    int ItemCount() const { return m_nItemCount; }
    int PageCount() const { return m_nPageCount; }
    int CurrentPage() const { return m_curPage; }
    bool AllChecked() const { return m_bAllChecked; }
    const std::map<int, std::map<int, DownedRow>>& Pages() const { return m_pages; }
    const std::array<MarkupText*, 5>& PageButtons() const { return m_pageButtons; }
    const MarkupText* CountText() const { return m_pCountText; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void OnInitDialog();
    void CreateControls();
    void ClearRows();
    void CreateRow(DownedRow& row, int rowIndex, int pageLeft);
    void UpdatePageButtons(int current);
    void ChangedStates(unsigned otherPane);
    DownedRow* RowOfCurrentPage(int rowIndex);

    int m_nMode;
    WindowHandle m_hMainWnd;
    WindowHandle m_hManagerWnd;
    const SkinInfo* m_pSkin;
    const UiText* m_pUiText;
    OffscreenBitmap m_pBackground;
    MarkupText* m_pCaptionText = nullptr;
    MarkupText* m_pCountText = nullptr;
    MarkupText* m_pUnitText = nullptr;
    MarkupText* m_pFolderLink = nullptr;
    MarkupText* m_pSelectAllLink = nullptr;
    MarkupText* m_pDeleteButton = nullptr;
    MarkupCanvas* m_pCanvas = nullptr;
    MarkupText* m_pPrevButton = nullptr;
    MarkupText* m_pNextButton = nullptr;
    MarkupText* m_pHeaderLine = nullptr;
    std::array<MarkupText*, 5> m_pageButtons{};
    std::map<int, DownedItem> m_items;
    std::map<int, std::map<int, DownedRow>> m_pages;
    int m_nPageCount = 0;
    int m_nItemCount = 0;
    int m_curPage = 1;
    int m_nRowsPerPage = 10;
    bool m_bAllChecked = false;
    bool m_bRightDrag = false;
    QPoint m_rightDownPoint;
    std::wstring m_face;
};
