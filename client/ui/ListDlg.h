#pragma once

#include <array>
#include <string>

#include <QPoint>
#include <QWidget>

#include "client/ui/ListItems.h"
#include "client/ui/ListPaging.h"
#include "platform/OffscreenBitmap.h"
#include "platform/WindowHandle.h"

class MarkupCanvas;
class MarkupText;

// The main window's pane of games: pages of two columns of cells (picture, frame, caption
// with a check box) for a sub-class (the online list), the games on this computer (the
// local list) or a search. The user turns pages, ticks games and downloads them or moves
// them to the trash; a click on a cell shows the game in the detail panel. The pane posts
// to its parent window and reads theApp's tables.
class ListDlg : public QWidget {
public:
    ListDlg(QWidget* parent, WindowHandle parentWindow);
    ~ListDlg() override;

    // Rebuilds the list and shows its first page; 1 when it has games, 0 when empty.
    int ShowList(int classId, int subClassId, bool local, int sortType, bool search);
    // Searches the current list for the text.
    void SetSearchText(const std::wstring& text);
    bool IsListed(const std::string& gameId) const;
    // The number of games shown.
    int GameCount() const { return static_cast<int>(m_items.size()); }
    // The list shown is a search result (until the next list that is not a search).
    bool IsSearchResult() const { return m_bSearch; }

    void ShowDetail(MarkupText* text, int gameId);
    void ToggleSelect(MarkupText* text, int index);
    void DoSelected(MarkupText* text, int parameter);
    void GotoPage(MarkupText* text, int target);

    // What the pane holds, for tests.
    int CurrentPage() const { return m_curPage; }
    const ListPageMap& Pages() const { return m_pages; }
    const MarkupText& StatusText() const { return *m_pStatusText; }
    const MarkupText& HeaderButton() const { return *m_pHeaderButton; }
    const MarkupText& PageButton(int k) const { return *m_pageButtons[k]; }
    const MarkupCanvas& Canvas() const { return *m_pCanvas; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();
    void CreatePageBar();
    void ShowPage(int page);
    void CreateCell(ListCell& cell, int width, int page, int index);
    void SetCaptionMarkup(ListCell& cell, int index, int color);
    void UpdatePageButtons(int currentPage);
    void SetStatusText(int pages, int games);
    void DestroyCells();
    void BuildBackground(int width, int height);

    MarkupText* m_pPrevButton = nullptr;
    MarkupText* m_pNextButton = nullptr;
    std::array<MarkupText*, kPageButtonCount> m_pageButtons{};
    MarkupText* m_pHeaderButton = nullptr;
    MarkupText* m_pStatusText = nullptr;
    int m_curPage = 0;
    OffscreenBitmap m_pBackground;
    MarkupCanvas* m_pCanvas = nullptr;
    bool m_bRightDrag = false;
    QPoint m_rightDownPoint;
    int m_classId = 0;
    int m_subClassId = 0;
    bool m_bLocal = false;
    int m_sortType = LIST_SORT_ID;
    bool m_bSearch = false;
    std::string m_searchText;
    ListPageMap m_pages;
    ListItemMap m_items;
    ListedMap m_listed;
    WindowHandle m_parentWindow;
};
