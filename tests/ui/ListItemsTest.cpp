#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "client/core/TextEncoding.h"
#include "client/ui/ListItems.h"

namespace {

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
    for (auto item = items.rbegin(); item != items.rend(); ++item) ids.push_back(item->second.first);
    return ids;
}

std::int32_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    time.tm_isdst = -1;
    return static_cast<std::int32_t>(std::mktime(&time));
}

struct ParseCase {
    const char* text;
    int format;
    bool read;
    std::int32_t key;
};

TEST(ListItemsTest, ParseTimeReadsDatesAndNumbers) {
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
    };
    for (const ParseCase& row : cases) {
        std::int32_t key = 0;
        EXPECT_EQ(ParseTime(row.text, row.format, key), row.read) << row.text << " format " << row.format;
        EXPECT_EQ(key, row.key) << row.text << " format " << row.format;
    }
}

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

TEST_F(ListItemsBuildTest, IdSortShowsTheLargestIdFirstAndSkipsLocalAndUnknownGames) {
    BuildItems(games, classes, Online(), items, listed);
    EXPECT_EQ(ShownOrder(items), (std::vector<std::string>{"100", "10", "9"}));
    EXPECT_EQ(listed.count("7"), 0u);
    EXPECT_EQ(listed.count("555"), 0u);
}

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

TEST_F(ListItemsBuildTest, GameWithoutUpdateDateIsListedButNotShown) {
    games["9"].updatedate = "2010-1-2";
    games["10"].updatedate = "2011-1-2";
    ListQuery query = Online();
    query.sortType = LIST_SORT_UPDATEDATE;
    BuildItems(games, classes, query, items, listed);
    EXPECT_EQ(ShownOrder(items), (std::vector<std::string>{"10", "9"}));
    EXPECT_EQ(listed.count("100"), 1u);
}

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

TEST_F(ListItemsBuildTest, CaptionIsNameFollowedBySourceName) {
    games["9"].srcname = WideToLocal(L"(英文)");
    BuildItems(games, classes, Online(), items, listed);
    EXPECT_EQ(listed.at("9"), WideToLocal(L"游戏(英文)"));
}

}  // namespace
