#pragma once

#include <map>
#include <optional>

#include "client/ui/ListCell.h"
#include "client/ui/ListItems.h"

// Page number (from 0) to cell index (from 0) to cell.
using ListPageMap = std::map<int, std::map<int, ListCell>>;

// Previous and next as GotoPage targets; other targets are page numbers.
inline constexpr int kPreviousPage = -2;
inline constexpr int kNextPage = -1;
// Numbered page buttons offered at once.
inline constexpr int kPageButtonCount = 5;

// Two columns of cells 125 pixels high below a 40-pixel strip: 0 in a pane lower than 165.
int GamesPerPage(int paneHeight);

// The list's games page by page, the largest key first; with 0 games a page every game
// gets a page of its own.
ListPageMap SplitIntoPages(const ListItemMap& items, int gamesPerPage);

// The page the first numbered button stands for: up to five consecutive pages around the
// current one, as far as the ends allow.
int FirstPageButton(int pageCount, int currentPage);

// The page a GotoPage target turns to, or nothing when the page stays.
std::optional<int> PageForTarget(int target, int currentPage, int pageCount);
