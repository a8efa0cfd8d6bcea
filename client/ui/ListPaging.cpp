/*
 * Lays out a list's pages: how many cells fit the pane, which games fall on which page, and which
 * page numbers the five page buttons show. It also turns a page-bar target into a page, with no
 * page when the page would not change.
 */
#include "client/ui/ListPaging.h"

namespace {

constexpr int kStripHeight = 40;
constexpr int kCellHeight = 125;
constexpr int kColumns = 2;

}  // namespace

int GamesPerPage(int paneHeight) {
    // For a pane 415 high there are (415 - 40) / 125 = 3 rows, giving 6 games.
    const int rows = paneHeight > kStripHeight ? (paneHeight - kStripHeight) / kCellHeight : 0;
    return rows * kColumns;
}

ListPageMap SplitIntoPages(const ListItemMap& items, int gamesPerPage) {
    ListPageMap pages;
    int index = 0;
    // Pages and cells come in order, so each goes at the end.
    auto page = pages.end();
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        // The first game always opens page 0. After that a new page starts whenever the current
        // one has gamesPerPage cells.
        if (page == pages.end() || index >= gamesPerPage) {
            page = pages.emplace_hint(pages.end(), static_cast<int>(pages.size()), std::map<int, ListCell>());
            index = 0;
        }
        ListCell cell;
        cell.id = item->second;
        page->second.emplace_hint(page->second.end(), index++, std::move(cell));
    }
    return pages;
}

int FirstPageButton(int pageCount, int currentPage) {
    if (pageCount <= kPageButtonCount) return 0;
    // With 10 pages, page 8 gives 5, so the buttons show pages 5 to 9. Page 5 gives 3, and page 1
    // gives 0.
    if (currentPage + 2 >= pageCount) return pageCount - kPageButtonCount;
    if (currentPage > 2) return currentPage - 2;
    return 0;
}

std::optional<int> PageForTarget(int target, int currentPage, int pageCount) {
    // Checked first, so asking for the shown page's own number does nothing.
    if (target == currentPage) return std::nullopt;
    if (target == kPreviousPage) {
        if (currentPage <= 0) return std::nullopt;
        return currentPage - 1;
    }
    if (target == kNextPage) {
        if (currentPage >= pageCount - 1) return std::nullopt;
        return currentPage + 1;
    }
    // Only the numbered buttons send page numbers; anything else names no page.
    if (target < 0 || target >= pageCount) return std::nullopt;
    return target;
}
