#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "client/core/ClassInfo.h"
#include "client/core/GameInfo.h"

// The orders a game list can be shown in; any other value sorts by id.
enum ListSortType : int {
    LIST_SORT_ID = 0,
    LIST_SORT_UPDATEDATE = 1,
    LIST_SORT_DAWNDATE = 2,
    LIST_SORT_VIEWS = 3,
};

// How a key text is read by ParseTime.
enum TimeFormat : int {
    TIME_FORMAT_DATETIME = 0,  // "%d-%d-%d %d:%d:%d"
    TIME_FORMAT_DATE = 1,      // "%d-%d-%d"
    TIME_FORMAT_NUMBER = 2,    // a leading signed decimal
};

// What one list shows: a sub-class of a class (the online list), the games on this
// computer (local), or the result of a search in either.
struct ListQuery {
    int classId = 0;
    int subClassId = 0;
    bool local = false;
    int sortType = LIST_SORT_ID;
    bool search = false;
    std::string searchText;  // GBK
};

// The games of a list: game id text by sort key, ascending; equal keys keep their
// insertion order. Keys are 64-bit, so dates after January 2038 sort by their date.
using ListItemMap = std::multimap<std::int64_t, std::string>;
// Every game that passed the list's filter, shown or not: game id text to caption.
using ListedMap = std::map<std::string, std::string>;

// Reads a key text. Dates become local-time seconds (-1 when they cannot be converted);
// false for an empty or blank date and for an unknown format. A number is a signed 32-bit
// decimal; one that is not there reads as 0.
bool ParseTime(const std::string& text, int format, std::int64_t& key);

// Whether the GBK text holds the part, compared as characters (never across a character's
// bytes) and with letter case. An empty part is in every text.
bool ContainsText(std::string_view text, std::string_view part);

// A game's caption in a list: its name followed directly by its srcname.
std::string Caption(const GameInfo& game);

// Fills the list's games from the tables; a game whose key cannot be read is listed but
// not shown.
void BuildItems(const GameMap& games, const ClassMap& classes, const ListQuery& query, ListItemMap& items,
                ListedMap& listed);
