/*
 * Checks CatalogueRule's class tree against fixed figures: the classes and their sub-class counts,
 * the spread of games per sub-class, that each game in the id range sits in exactly one sub-class
 * of class 42 and in the game list of every sub-class it names, and that game names are present
 * and distinct. It also checks that the committed class list file matches what the rule writes and
 * what the embedded resource returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "client/core/ClassList.h"
#include "platform/Files.h"
#include "tools/catalogue/CatalogueRule.h"

namespace {

using namespace CatalogueRule;

TEST(CatalogueRule, ClassesAndCountsOfTheClassTree) {
    // Pairs of class id and sub-class count, in the order Classes() gives them.
    std::vector<std::pair<int, size_t>> classes;
    std::set<int> subClassIds;
    size_t smallest = SIZE_MAX, largest = 0;
    for (const Class& cls : Classes()) {
        classes.emplace_back(cls.id, cls.subClasses.size());
        for (const SubClass& subClass : cls.subClasses) {
            // A sub-class id that shows up under two classes fails the insert.
            EXPECT_TRUE(subClassIds.insert(subClass.id).second) << subClass.id;
            size_t count = GamesOf(subClass.id).size();
            // A sub-class's stated count must match the number of games GamesOf returns for it.
            EXPECT_EQ(count, static_cast<size_t>(subClass.count)) << subClass.id;
            smallest = std::min(smallest, count);
            largest = std::max(largest, count);
        }
    }
    EXPECT_EQ(classes, (std::vector<std::pair<int, size_t>>{{42, 10}, {43, 12}, {44, 11}, {45, 2}}));
    EXPECT_EQ(subClassIds.size(), 35u);
    EXPECT_EQ(*subClassIds.begin(), 14);
    EXPECT_EQ(*subClassIds.rbegin(), 96);
    EXPECT_EQ(smallest, 4u);
    EXPECT_EQ(largest, 689u);
}

TEST(CatalogueRule, EveryGameHasExactlyOneSubClassOfAllGames) {
    const Class& all = Classes().front();
    ASSERT_EQ(all.id, 42);
    // Class 42 must hold exactly one sub-class of each game in the range kFirstGameId to
    // kLastGameId.
    for (int id = kFirstGameId; id <= kLastGameId; ++id) {
        std::vector<int> subClasses = SubClassesOf(id);
        long inAll = std::count_if(subClasses.begin(), subClasses.end(), [&](int s) {
            return std::any_of(all.subClasses.begin(), all.subClasses.end(),
                               [s](const SubClass& a) { return a.id == s; });
        });
        ASSERT_EQ(inAll, 1) << "game " << id;
        for (int s : subClasses) {
            std::vector<int> games = GamesOf(s);
            // binary_search expects GamesOf to return its ids sorted ascending.
            ASSERT_TRUE(std::binary_search(games.begin(), games.end(), id)) << id << " in " << s;
        }
    }
    // Ids outside the range get no sub-classes, and a class id passed to GamesOf yields no games.
    EXPECT_TRUE(SubClassesOf(0).empty());
    EXPECT_TRUE(SubClassesOf(kLastGameId + 1).empty());
    EXPECT_TRUE(GamesOf(42).empty()) << "a class id is no sub-class";
}

TEST(CatalogueRule, EveryGameHasItsOwnName) {
    std::set<std::wstring> names;
    for (int id = kFirstGameId; id <= kLastGameId; ++id) {
        std::wstring name = GameName(id);
        ASSERT_FALSE(name.empty()) << id;
        EXPECT_TRUE(names.insert(name).second) << id;
    }
    EXPECT_EQ(GameName(0), L"");
    EXPECT_EQ(GameName(kLastGameId + 1), L"");
    const std::wstring_view sports[] = {L"赛车", L"摩托", L"滑雪",   L"足球",
                                        L"篮球", L"台球", L"高尔夫", L"赛艇"};
    // Each game of sub-class 16 must have a name containing one of the sports words.
    for (int id : GamesOf(16)) {  // 体育竞速
        std::wstring name = GameName(id);
        EXPECT_TRUE(std::any_of(std::begin(sports), std::end(sports), [&](std::wstring_view word) {
            return name.find(word) != std::wstring::npos;
        })) << id;
    }
}

TEST(CatalogueRule, TheEmbeddedClassListIsTheCommittedFileWrittenFromTheRule) {
    // The source folder comes from the ORBELLE_SOURCE_DIR environment variable.
    std::optional<std::string> committed = Files::ReadWholeFile(
        std::filesystem::path(std::getenv("ORBELLE_SOURCE_DIR")) / "resources/gamecls.xml");
    ASSERT_TRUE(committed);
    // The committed file must equal what the rule writes now; the message names the build target
    // that rewrites it.
    EXPECT_EQ(*committed, ClassListXml()) << "run: ninja class_list_xml";
    EXPECT_EQ(LoadXmlResource(L"XML"), *committed);
    // A resource name that isn't embedded gives an empty string.
    EXPECT_EQ(LoadXmlResource(L"PNG"), "");
    EXPECT_TRUE(committed->starts_with("\xEF\xBB\xBF"));
    // The first line ends with CR LF, and CR and LF occur equally often in the file.
    EXPECT_EQ(committed->find("\n"), committed->find("\r\n") + 1);
    EXPECT_EQ(std::count(committed->begin(), committed->end(), '\n'),
              std::count(committed->begin(), committed->end(), '\r'));
}

}  // namespace
