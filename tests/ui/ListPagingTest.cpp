/*
 * Checks the list paging helpers: how items are dealt into pages, how a pane height becomes a page
 * size, which numbered button comes first, and which page a clicked target turns to.
 */
#include <gtest/gtest.h>

#include <vector>

#include "client/ui/ListPaging.h"

namespace {

// Keys run from 1 to count and each item's text is its key, so a test can read an item's place
// from its id.
ListItemMap Items(int count) {
    ListItemMap items;
    for (int id = 1; id <= count; ++id) items.emplace(id, std::to_string(id));
    return items;
}

std::vector<size_t> PageSizes(const ListPageMap& pages) {
    std::vector<size_t> sizes;
    for (const auto& [page, cells] : pages) sizes.push_back(cells.size());
    return sizes;
}

// Thirteen items at six a page give pages of 6, 6 and 1, with the largest key first: page 0 runs
// from 13 down to 8, and the last page holds only 1.
TEST(ListPagingTest, GamesArePagedLargestKeyFirst) {
    const ListPageMap pages = SplitIntoPages(Items(13), 6);
    EXPECT_EQ(PageSizes(pages), (std::vector<size_t>{6, 6, 1}));
    EXPECT_EQ(pages.at(0).at(0).id, "13");
    EXPECT_EQ(pages.at(0).at(5).id, "8");
    EXPECT_EQ(pages.at(2).at(0).id, "1");
    EXPECT_FALSE(pages.at(0).at(0).created);
    EXPECT_FALSE(pages.at(0).at(0).selected);
}

// A page size of 0 is not an error: each item gets a page of its own.
TEST(ListPagingTest, PaneTooLowForOneRowGivesEveryGameItsOwnPage) {
    EXPECT_EQ(GamesPerPage(164), 0);
    EXPECT_EQ(GamesPerPage(0), 0);
    EXPECT_EQ(GamesPerPage(165), 2);
    EXPECT_EQ(GamesPerPage(430), 6);
    EXPECT_EQ(PageSizes(SplitIntoPages(Items(3), 0)), (std::vector<size_t>{1, 1, 1}));
    EXPECT_TRUE(SplitIntoPages(Items(0), 6).empty());
}

// Every expected row fits current minus 2, held between 0 and pages minus 5. For example, 9 pages
// on page 8 gives 4, and 3 pages on page 2 gives 0.
TEST(ListPagingTest, PageButtonsKeepTheCurrentPageInTheMiddle) {
    const struct {
        int pages, current, first;
    } cases[] = {{9, 0, 0}, {9, 3, 1}, {9, 8, 4}, {9, 2, 0}, {9, 6, 4},
                 {9, 5, 3}, {5, 4, 0}, {3, 2, 0}, {6, 3, 1}};
    for (const auto& row : cases)
        EXPECT_EQ(FirstPageButton(row.pages, row.current), row.first)
            << row.pages << " pages, current " << row.current;
}

// No page is given for a target equal to the current page, a target past the last page, a negative
// target, or previous and next at either end.
TEST(ListPagingTest, PreviousNextAndNumbersTurnOnlyWhereThereIsAPage) {
    const struct {
        int target, current, pages;
        std::optional<int> page;
    } cases[] = {
        {kPreviousPage, 0, 3, std::nullopt},
        {kPreviousPage, 2, 3, 1},
        {kNextPage, 2, 3, std::nullopt},
        {kNextPage, 0, 3, 1},
        {kNextPage, 0, 0, std::nullopt},
        {1, 1, 3, std::nullopt},
        {2, 0, 3, 2},
        {3, 0, 3, std::nullopt},
        {-3, 1, 3, std::nullopt},
    };
    for (const auto& row : cases)
        EXPECT_EQ(PageForTarget(row.target, row.current, row.pages), row.page)
            << "target " << row.target << " on " << row.current << " of " << row.pages;
}

}  // namespace
