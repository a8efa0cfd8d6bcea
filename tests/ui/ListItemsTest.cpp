/*
 * Tests the free functions of ListItems. ParseTime turns date, date-time or number texts into
 * 64-bit sort keys, and ContainsText matches local-encoding text by characters. BuildItems fills a
 * ListItemMap of sort key to id and a ListedMap of id to caption from games, classes and a
 * ListQuery. The list shows the largest key first, so ShownOrder reads the map in reverse. Texts
 * go through WideToLocal into the local encoding, GBK in the search tests.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "client/ui/ListItems.h"
#include "platform/TextCodec.h"
#include "platform/TextEncoding.h"

namespace {

// A minimal game with only id, name in the local encoding, and state.
GameInfo Game(const std::string& id, const std::wstring& name, int state = GS_NONE) {
    GameInfo game;
    game.id = id;
    game.name = WideToLocal(name);
    game.state = state;
    return game;
}

// The ids of the list in the order it shows them: the largest key first.
std::vector<std::string> ShownOrder(const ListItemMap& items) {
    std::vector<std::string> ids;
    for (auto item = items.rbegin(); item != items.rend(); ++item) ids.push_back(item->second);
    return ids;
}

// The same local-time conversion the expected keys need. tm_isdst -1 lets mktime decide daylight
// saving for the given date.
std::int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    time.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&time));
}

struct ParseCase {
    const char* text;
    int format;
    bool read;
    std::int64_t key;
};

TEST(ListItemsTest, ParseTimeReadsDatesAndNumbers) {
    // Single-digit and padded parts read alike, and a date alone means midnight. A blank date
    // fails, while a blank or non-numeric number reads as 0. Format 3 is not known and fails.
    const ParseCase cases[] = {
        {"2009-5-1 9:3:7", TIME_FORMAT_DATETIME, true, LocalSeconds(2009, 5, 1, 9, 3, 7)},
        {"2009-05-01 09:03:07", TIME_FORMAT_DATETIME, true, LocalSeconds(2009, 5, 1, 9, 3, 7)},
        {"2009-5-1", TIME_FORMAT_DATETIME, true, LocalSeconds(2009, 5, 1, 0, 0, 0)},
        {"2010-12-31", TIME_FORMAT_DATE, true, LocalSeconds(2010, 12, 31, 0, 0, 0)},
        {"", TIME_FORMAT_DATE, false, 0},
        {"   ", TIME_FORMAT_DATETIME, false, 0},
        {"120", TIME_FORMAT_NUMBER, true, 120},
        {"  -7x", TIME_FORMAT_NUMBER, true, -7},
        {"abc", TIME_FORMAT_NUMBER, true, 0},
        {"", TIME_FORMAT_NUMBER, true, 0},
        {"12", 3, false, 0},
        // Dates after January 2038 keep their seconds whole.
        {"2038-1-19 3:14:8", TIME_FORMAT_DATETIME, true, LocalSeconds(2038, 1, 19, 3, 14, 8)},
        {"2100-6-1", TIME_FORMAT_DATE, true, LocalSeconds(2100, 6, 1, 0, 0, 0)},
        // A number is a 32-bit decimal as a stream reads it: out of range gives the limit.
        {"+42", TIME_FORMAT_NUMBER, true, 42},
        {"\t\n 7", TIME_FORMAT_NUMBER, true, 7},
        {"- 5", TIME_FORMAT_NUMBER, true, 0},
        {"99999999999", TIME_FORMAT_NUMBER, true, INT32_MAX},
        {"-99999999999", TIME_FORMAT_NUMBER, true, INT32_MIN},
        {"2147483647", TIME_FORMAT_NUMBER, true, INT32_MAX},
        {"-2147483648", TIME_FORMAT_NUMBER, true, INT32_MIN},
    };
    for (const ParseCase& row : cases) {
        std::int64_t key = 0;
        EXPECT_EQ(ParseTime(row.text, row.format, key), row.read) << row.text << " format " << row.format;
        EXPECT_EQ(key, row.key) << row.text << " format " << row.format;
    }
}

// A byte search would find "ab" across the trail byte and the next letter; ContainsText does not.
// Matching is case-sensitive, and an empty needle always matches.
TEST(ListItemsTest, SearchComparesCharactersNotBytes) {
    // "乤" is 0x81 0x61 in GBK: its second byte is the letter a.
    EXPECT_FALSE(ContainsText(WideToLocal(L"乤b"), "ab"));
    EXPECT_TRUE(ContainsText(WideToLocal(L"超级ab"), "ab"));
    EXPECT_FALSE(ContainsText("ab", "AB"));
    EXPECT_TRUE(ContainsText("anything", ""));
    EXPECT_TRUE(ContainsText(WideToLocal(L"中文游戏"), WideToLocal(L"游戏")));
}

class ListItemsBuildTest : public ::testing::Test {
  protected:
    // Four games, with 7 downloaded. Sub-class 3 also lists 555, which has no game entry.
    void SetUp() override {
        for (const char* id : {"9", "10", "100", "7"}) games[id] = Game(id, L"游戏");
        games["7"].state = GS_DOWNLOADED;
        SubClassInfo sub;
        sub.id = "3";
        for (const char* id : {"9", "10", "100", "7", "555"}) sub.gameNameMap[id] = "x";
        ClassInfo cls;
        cls.id = "2";
        cls.subClassMap["3"] = sub;
        classes["2"] = cls;
    }

    // Class 2, sub-class 3, other fields left at their defaults, which give the id sort.
    ListQuery Online() const {
        ListQuery query;
        query.classId = 2;
        query.subClassId = 3;
        return query;
    }

    GameMap games;
    ClassMap classes;
    ListItemMap items;
    ListedMap listed;
};

// Ids sort as numbers, so 100 comes before 10 and 9. The downloaded 7 and the unknown 555 are left
// out of both maps.
TEST_F(ListItemsBuildTest, IdSortShowsTheLargestIdFirstAndSkipsLocalAndUnknownGames) {
    BuildItems(games, classes, Online(), items, listed);
    EXPECT_EQ(ShownOrder(items), (std::vector<std::string>{"100", "10", "9"}));
    EXPECT_EQ(listed.count("7"), 0u);
    EXPECT_EQ(listed.count("555"), 0u);
}

// Either a missing class or a missing sub-class clears both outputs.
TEST_F(ListItemsBuildTest, MissingClassOrSubClassGivesAnEmptyList) {
    for (auto [cls, sub] : {std::pair{1, 3}, std::pair{2, 4}}) {
        ListQuery query = Online();
        query.classId = cls;
        query.subClassId = sub;
        BuildItems(games, classes, query, items, listed);
        EXPECT_TRUE(items.empty());
        EXPECT_TRUE(listed.empty());
    }
}

// Game 100 has no update date, so it gets no key but still gets a caption in listed.
TEST_F(ListItemsBuildTest, GameWithoutUpdateDateIsListedButNotShown) {
    games["9"].updatedate = "2010-1-2";
    games["10"].updatedate = "2011-1-2";
    ListQuery query = Online();
    query.sortType = LIST_SORT_UPDATEDATE;
    BuildItems(games, classes, query, items, listed);
    EXPECT_EQ(ShownOrder(items), (std::vector<std::string>{"10", "9"}));
    EXPECT_EQ(listed.count("100"), 1u);
}

// Keys are download dates, and ties break by id text, so "3" beats "20". Games 7 and 5 have no
// date, so their ids become keys and fall below every date.
TEST_F(ListItemsBuildTest, LocalListOrdersByDownloadDateThenByIdText) {
    for (const char* id : {"20", "3", "41", "5"}) games[id] = Game(id, L"本地", GS_DOWNLOADED);
    games["20"].dawndate = "2012-3-4 10:00:00";
    games["3"].dawndate = "2012-3-4 10:00:00";
    games["41"].dawndate = "2011-1-1 00:00:00";
    ListQuery query;
    query.local = true;
    query.sortType = LIST_SORT_ID;  // ignored by the local list
    BuildItems(games, classes, query, items, listed);
    // Same second: "3" > "20" as text, so it comes first. No date: the id is the key, after every date.
    EXPECT_EQ(ShownOrder(items), (std::vector<std::string>{"3", "20", "41", "7", "5"}));
}

// 64-bit keys order dates past 2038 and 2106 correctly: 2106, 2040, 2038, 2037, then 7 with no
// date. On the online list, the update date in 2100 puts game 9 first.
TEST_F(ListItemsBuildTest, DatesAfterJanuary2038SortByTheirDate) {
    for (const char* id : {"20", "21", "22", "23"}) games[id] = Game(id, L"本地", GS_DOWNLOADED);
    games["20"].dawndate = "2037-12-31 23:59:59";
    games["21"].dawndate = "2038-1-19 3:14:8";  // the first second a 32-bit key cannot hold
    games["22"].dawndate = "2106-2-8 6:28:16";  // nor an unsigned one
    games["23"].dawndate = "2040-7-1 12:00:00";
    ListQuery query;
    query.local = true;
    BuildItems(games, classes, query, items, listed);
    EXPECT_EQ(ShownOrder(items), (std::vector<std::string>{"22", "23", "21", "20", "7"}));

    for (const char* id : {"9", "10", "100"})
        games[id].updatedate = std::string(id) == "9" ? "2100-1-1" : "2000-1-1";
    query = Online();
    query.sortType = LIST_SORT_UPDATEDATE;
    BuildItems(games, classes, query, items, listed);
    EXPECT_EQ(ShownOrder(items).front(), "9");
}

// Game 9's name hides "a" and "b" as trail bytes, so "a" finds only 100 by name and 10 by source
// name. The local list holds only 7, searched by name only. An empty search keeps every online
// game, and "AB" finds none.
TEST_F(ListItemsBuildTest, SearchTableOfTextsAndFields) {
    // Names and source names outside ASCII, GBK trail bytes that spell a letter, empty fields.
    games["9"].name = WideToLocal(L"乤乥");  // 0x81 0x61 0x81 0x62: trail bytes "a" and "b"
    games["9"].srcname = "";
    games["10"].name = "";
    games["10"].srcname = WideToLocal(L"(英文)ab");
    games["100"].name = WideToLocal(L"超级ab");
    games["100"].srcname = WideToLocal(L"乤");
    const struct {
        const wchar_t* text;
        bool local;
        std::vector<std::string> shown;
    } cases[] = {
        {L"a", false, {"100", "10"}},
        {L"ab", false, {"100", "10"}},
        {L"乤", false, {"100", "9"}},
        {L"乤乥", false, {"9"}},
        {L"英文", false, {"10"}},
        {L"英文", true, {}},  // the local list searches names only, and 7 is its one game
        {L"游戏", true, {"7"}},
        {L"", false, {"100", "10", "9"}},
        {L"AB", false, {}},
    };
    for (const auto& c : cases) {
        ListQuery query = Online();
        query.local = c.local;
        query.search = true;
        query.searchText = WideToLocal(c.text);
        BuildItems(games, classes, query, items, listed);
        EXPECT_EQ(ShownOrder(items), c.shown)
            << TextCodec::WideToUtf8(c.text) << (c.local ? " local" : " online");
    }
}

// The online search finds 9 by source name, but leaves out 7 because it is downloaded and 10
// because it is trashed. The local search ignores 7's source name until its name matches.
TEST_F(ListItemsBuildTest, OnlineSearchMatchesSourceNamesButLocalSearchOnlyNames) {
    games["9"].srcname = "xaby";
    games["7"].srcname = "ab";
    games["10"].name = "ab";
    games["10"].state = GS_TRASH;
    ListQuery query = Online();
    query.search = true;
    query.searchText = "ab";
    BuildItems(games, classes, query, items, listed);
    EXPECT_EQ(ShownOrder(items), (std::vector<std::string>{"9"}));

    query.local = true;
    BuildItems(games, classes, query, items, listed);
    EXPECT_TRUE(items.empty());
    games["7"].name = "cab";
    BuildItems(games, classes, query, items, listed);
    EXPECT_EQ(ShownOrder(items), (std::vector<std::string>{"7"}));

    query.searchText = "AB";
    BuildItems(games, classes, query, items, listed);
    EXPECT_TRUE(items.empty());
}

// The caption is the name followed directly by the source name, in the local encoding.
TEST_F(ListItemsBuildTest, CaptionIsNameFollowedBySourceName) {
    games["9"].srcname = WideToLocal(L"(英文)");
    BuildItems(games, classes, Online(), items, listed);
    EXPECT_EQ(listed.at("9"), WideToLocal(L"游戏(英文)"));
}

}  // namespace
