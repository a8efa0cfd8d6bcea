/*
 * Tests the loading of game classes into a ClassMap against a game catalogue. They cover the
 * embedded list, the splitting of "##"-separated id lists into id-to-name maps, and XML parsing
 * that replaces a class's contents by id. Each test builds a catalogue, runs the function under
 * test, and compares the resulting keys and names.
 */
#include <gtest/gtest.h>

#include "client/core/ClassList.h"
#include "platform/TextEncoding.h"
#include "platform/XmlDocument.h"

namespace {

// Each game is named "game <id>", so a test can check that every name in a result came from the
// catalogue entry of that id; {"110"} gives games["110"].name == "game 110".
GameMap Catalogue(std::initializer_list<const char*> ids) {
    GameMap games;
    for (const char* id : ids) {
        games[id].id = id;
        games[id].name = std::string("game ") + id;
    }
    return games;
}

// Keys come out in std::map order, which is byte order of the strings, so "1118" lists before
// "112".
std::vector<std::string> Keys(const std::map<std::string, std::string>& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

TEST(ClassList, EmbeddedListBuildsTheFourClassesLimitedToTheCatalogue) {
    GameMap games;
    // Only the odd ids 1 to 1499 are known, 750 games, so the counts below hold only if
    // LoadClassList drops ids missing from the catalogue.
    for (int id = 1; id <= 1500; id += 2) games[std::to_string(id)].name = "g" + std::to_string(id);
    ClassMap classes;
    // A class already in the map shows that loading adds to it rather than clearing it.
    classes["99"].name = "daily";
    LoadClassList(classes, games);

    const struct {
        const char* id;
        std::wstring name;
        size_t subClasses;
    } expected[] = {
        {"42", L"全部游戏", 10}, {"43", L"专题游戏", 12}, {"44", L"专题游戏2", 11}, {"45", L"模拟器游戏", 2}};
    ASSERT_EQ(classes.size(), 5u) << "the four classes and the one that was there";
    size_t listed = 0;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        const ClassInfo& cls = classes[e.id];
        EXPECT_EQ(cls.id, e.id);
        EXPECT_EQ(LocalToWide(cls.name), e.name);
        EXPECT_EQ(cls.subClassMap.size(), e.subClasses);
        for (const auto& [id, subClass] : cls.subClassMap) {
            EXPECT_EQ(subClass.id, id);
            for (const auto& [gameId, name] : subClass.gameNameMap) {
                ASSERT_EQ(name, games.at(gameId).name);
                // Only class 42's entries are counted, so the sum over its sub-classes must equal
                // all 750 catalogue games.
                if (cls.id == "42") ++listed;
            }
        }
    }
    EXPECT_EQ(listed, games.size()) << "every known game is in exactly one sub-class of 全部游戏";
    EXPECT_EQ(LocalToWide(classes["42"].subClassMap["16"].name), L"体育竞速");
    EXPECT_EQ(classes["99"].name, "daily");
}

TEST(ClassList, IdListsKeepKnownGamesInByteOrder) {
    const struct {
        const char* what;
        std::string list;
        std::vector<std::string> keys;
    } cases[] = {
        {"byte order", "112##1118##110##", {"110", "1118", "112"}},
        {"the last id without separator is lost", "110##112", {"110"}},
        {"unknown and malformed ids are dropped", "5##012##0##110##abc####", {"110"}},
        {"empty", "", {}},
    };
    // "012" and "0" are in the catalogue yet the third case expects them dropped, so the split
    // rejects these forms even for known ids.
    GameMap games = Catalogue({"110", "1118", "112", "012", "0"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.list;
        std::map<std::string, std::string> result;
        SplitIdList(text, games, result);
        EXPECT_EQ(Keys(result), c.keys);
        for (const auto& [id, name] : result) EXPECT_EQ(name, "game " + id);
    }
}

TEST(ClassList, ParsedListToleratesMissingPartsAndReplacesByIdWithoutLosingOthers) {
    const GameMap games = Catalogue({"1", "2", "3"});
    const struct {
        const char* what;
        std::wstring xml;
        std::map<std::string, std::vector<std::string>> subClasses;  // of class "7": sub-class id -> game ids
        std::string className;
    } cases[] = {
        {"sub-class without idlist is kept empty",
         L"<gamecls><clslist><cls1 id=\"7\" name=\"n\"><cls2 id=\"8\" "
         L"name=\"s\"/></cls1></clslist></gamecls>",
         {{"8", {}}},
         "n"},
        {"later sub-class of the same id replaces the earlier",
         L"<gamecls><clslist><cls1 id=\"7\" name=\"n\"><cls2 id=\"8\"><idlist>1##</idlist></cls2>"
         L"<x/><cls2 id=\"8\"><idlist>2##3##</idlist></cls2></cls1></clslist></gamecls>",
         {{"8", {"2", "3"}}},
         "n"},
        {"unknown elements and an idlist placed after others",
         L"<gamecls><note/><clslist><y/><cls1 id=\"7\" name=\"m\"><cls2 id=\"9\"><z/><idlist>3##</idlist>"
         L"<idlist>1##</idlist></cls2></cls1></clslist></gamecls>",
         {{"9", {"3"}}},
         "m"},
        {"no gamecls leaves the class as it was", L"<classes><clslist/></classes>", {{"old", {}}}, "before"},
        {"no clslist leaves the class as it was", L"<gamecls><list/></gamecls>", {{"old", {}}}, "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts fresh: class "7" named "before" with an empty sub-class "old", plus an
        // unrelated class "5".
        ClassMap classes;
        classes["7"].name = "before";
        classes["7"].subClassMap["old"];
        classes["5"].name = "other";
        XmlDocument doc;
        // A fatal assert inside the loop ends the whole test at the first XML that fails to load.
        ASSERT_TRUE(doc.SetDoc(c.xml));
        ParseClassList(doc, classes, games);
        EXPECT_EQ(classes["5"].name, "other");
        EXPECT_EQ(classes["7"].name, c.className);
        std::map<std::string, std::vector<std::string>> subClasses;
        // Sub-classes are reduced to their game ids, so cases compare only which games were kept;
        // "old" surviving marks a parse that left class 7 alone.
        for (const auto& [id, subClass] : classes["7"].subClassMap)
            subClasses[id] = Keys(subClass.gameNameMap);
        EXPECT_EQ(subClasses, c.subClasses);
    }
}

}  // namespace
