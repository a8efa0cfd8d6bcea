/*
 * Builds a fixed game catalogue from computed rules, with no stored lists: each class orders the
 * game ids kFirstGameId to kLastGameId by a place, (id × multiplier + offset) modulo kLastGameId,
 * and each sub-class takes a run of consecutive places that begins after the counts of the
 * sub-classes listed before it. The same rule answers which sub-classes hold a game, which games a
 * sub-class holds, a game's name from its place in the first class, and the class list XML.
 * Nothing is kept between calls; every answer is worked out again from the constant tables.
 */
#include "CatalogueRule.h"

#include <iterator>

#include "platform/TextCodec.h"

namespace CatalogueRule {

namespace {

// Counts are runs of places in order: sub-class 14 takes places 0 to 688, 15 takes 689 to 888, and
// so on, 1500 places in all.
constexpr SubClass kAllGames[] = {
    {14, L"益智休闲", 689}, {15, L"动作冒险", 200}, {16, L"体育竞速", 150}, {17, L"飞行射击", 120},
    {18, L"角色扮演", 100}, {19, L"策略战棋", 80},  {20, L"棋牌桌游", 60},  {21, L"格斗对战", 50},
    {22, L"经营养成", 40},  {23, L"音乐节奏", 11},
};

constexpr SubClass kTopics[] = {
    {30, L"经典怀旧", 300}, {31, L"双人同乐", 180}, {32, L"儿童益智", 150}, {33, L"女生专区", 120},
    {34, L"解谜探险", 100}, {35, L"恐怖惊悚", 90},  {36, L"三国题材", 80},  {37, L"武侠江湖", 60},
    {38, L"魔幻史诗", 45},  {39, L"赛车专题", 30},  {40, L"足球专题", 20},  {41, L"塔防专题", 12},
};

constexpr SubClass kTopics2[] = {
    {60, L"小游戏合集", 250}, {61, L"闯关挑战", 160}, {62, L"物理益智", 140}, {63, L"消除连连看", 110},
    {64, L"找茬游戏", 90},    {65, L"射击打靶", 70},  {66, L"换装装扮", 60},  {67, L"烹饪美食", 50},
    {68, L"宠物养成", 40},    {69, L"节日主题", 25},  {70, L"像素风格", 16},
};

constexpr SubClass kEmulators[] = {
    {95, L"红白机模拟", 60},
    {96, L"掌机模拟", 4},
};

// Multipliers are coprime to kLastGameId, so each class's order is a permutation.
constexpr Class kClasses[] = {
    {42, L"全部游戏", 7919, 0, kAllGames},
    {43, L"专题游戏", 613, 101, kTopics},
    {44, L"专题游戏2", 1021, 257, kTopics2},
    {45, L"模拟器游戏", 337, 37, kEmulators},
};

// The product is formed in long long before the modulo; e.g. game 3 in class 43 gets 3 × 613 + 101
// = 1940, then modulo kLastGameId.
int PlaceOf(const Class& cls, int gameId) {
    return static_cast<int>((static_cast<long long>(gameId) * cls.multiplier + cls.offset) % kLastGameId);
}

// The first place of the class's order that the sub-class takes.
int FirstPlace(const Class& cls, const SubClass& subClass) {
    // Sub-classes are matched by address, so subClass must be an element of cls.subClasses itself;
    // a copy would never match and would get the sum of all counts. In the first class, sub-class
    // 16 starts at 689 + 200 = 889.
    int first = 0;
    for (const SubClass& s : cls.subClasses) {
        if (&s == &subClass) break;
        first += s.count;
    }
    return first;
}

bool Holds(const Class& cls, const SubClass& subClass, int gameId) {
    int place = PlaceOf(cls, gameId);
    int first = FirstPlace(cls, subClass);
    return place >= first && place < first + subClass.count;
}

// Words for the names of the games of each sub-class of the first class, in its order.
constexpr std::wstring_view kNamePrefixes[] = {L"疯狂", L"超级", L"小小", L"极限", L"梦幻", L"快乐",
                                               L"勇敢", L"神奇", L"经典", L"终极", L"迷你", L"传奇"};
// One row of eight stems for each sub-class of the first class, in the same order; the
// static_assert keeps the row count equal to that table's.
constexpr std::wstring_view kNameStems[][8] = {
    {L"泡泡龙", L"连连看", L"拼图", L"数独", L"方块", L"宝石", L"迷宫", L"接水管"},
    {L"忍者", L"勇士", L"探险家", L"骑士", L"小猴", L"海盗", L"猎人", L"机甲"},
    {L"赛车", L"摩托", L"滑雪", L"足球", L"篮球", L"台球", L"高尔夫", L"赛艇"},
    {L"战机", L"坦克", L"狙击手", L"太空射击", L"直升机", L"打飞碟", L"炮塔", L"潜艇"},
    {L"勇者传说", L"魔法师", L"龙之谷", L"剑客", L"精灵", L"骑士团", L"冒险岛", L"王国"},
    {L"塔防", L"三国", L"帝国", L"要塞", L"兵团", L"城堡", L"战棋", L"将军"},
    {L"象棋", L"五子棋", L"围棋", L"麻将", L"斗地主", L"跳棋", L"扑克", L"桥牌"},
    {L"拳王", L"街头霸王", L"功夫", L"摔跤", L"武士", L"擂台", L"格斗家", L"快打"},
    {L"农场", L"餐厅", L"宠物店", L"小镇", L"咖啡馆", L"花店", L"酒店", L"牧场"},
    {L"节奏大师", L"钢琴", L"鼓手", L"舞步", L"吉他", L"音符", L"打击乐", L"歌手"},
};
static_assert(std::size(kNameStems) == std::size(kAllGames));

std::string Utf8(std::wstring_view text) {
    return TextCodec::WideToUtf8(text);
}

}  // namespace

std::span<const Class> Classes() {
    return kClasses;
}

// Ids out of range give an empty list; within a class the runs do not overlap, so a game gets at
// most one sub-class per class, and none where its place lies past the last run.
std::vector<int> SubClassesOf(int gameId) {
    std::vector<int> ids;
    if (gameId < kFirstGameId || gameId > kLastGameId) return ids;
    for (const Class& cls : kClasses) {
        for (const SubClass& subClass : cls.subClasses) {
            if (Holds(cls, subClass, gameId)) ids.push_back(subClass.id);
        }
    }
    return ids;
}

// Scans every game id for a matching sub-class, so each call costs one Holds per id; an unknown
// sub-class id gives an empty list.
std::vector<int> GamesOf(int subClassId) {
    std::vector<int> games;
    for (const Class& cls : kClasses) {
        for (const SubClass& subClass : cls.subClasses) {
            if (subClass.id != subClassId) continue;
            for (int id = kFirstGameId; id <= kLastGameId; ++id) {
                if (Holds(cls, subClass, id)) games.push_back(id);
            }
        }
    }
    return games;
}

// With 12 prefixes and 8 stems there are 96 names before numbering: index 100 within its genre
// takes the fifth prefix (100 % 12 = 4), the genre's first stem (100 / 12 % 8 = 0) and a trailing
// 2, since 100 / 96 = 1.
std::wstring GameName(int gameId) {
    if (gameId < kFirstGameId || gameId > kLastGameId) return {};
    const Class& all = kClasses[0];
    int place = PlaceOf(all, gameId);
    for (size_t genre = 0; genre < all.subClasses.size(); ++genre) {
        const SubClass& subClass = all.subClasses[genre];
        int index = place - FirstPlace(all, subClass);
        if (index < 0 || index >= subClass.count) continue;
        const int prefixes = static_cast<int>(std::size(kNamePrefixes));
        const int stems = static_cast<int>(std::size(kNameStems[genre]));
        std::wstring name(kNamePrefixes[index % prefixes]);
        name += kNameStems[genre][index / prefixes % stems];
        int sequel = index / (prefixes * stems);
        if (sequel > 0) name += std::to_wstring(sequel + 1);
        return name;
    }
    // Empty when the game's place lies past every run of the first class.
    return {};
}

// Starts with the UTF-8 byte order mark, ends lines with CRLF and indents with tabs; each idlist
// puts "##" after every id, the last one included, and a sub-class with no games gets an empty
// idlist. Each sub-class costs a full GamesOf scan of the ids.
std::string ClassListXml() {
    const std::string eol = "\r\n";
    std::string xml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>" + eol + "<gamecls>" + eol;
    xml += "\t<clslist>" + eol;
    for (const Class& cls : kClasses) {
        xml += "\t\t<cls1 id=\"" + std::to_string(cls.id) + "\" name=\"" + Utf8(cls.name) + "\">" + eol;
        for (const SubClass& subClass : cls.subClasses) {
            xml += "\t\t\t<cls2 id=\"" + std::to_string(subClass.id) + "\" name=\"" + Utf8(subClass.name) +
                   "\">" + eol;
            xml += "\t\t\t\t<idlist>";
            for (int id : GamesOf(subClass.id)) xml += std::to_string(id) + "##";
            xml += "</idlist>" + eol + "\t\t\t</cls2>" + eol;
        }
        xml += "\t\t</cls1>" + eol;
    }
    xml += "\t</clslist>" + eol + "</gamecls>" + eol;
    return xml;
}

}  // namespace CatalogueRule
