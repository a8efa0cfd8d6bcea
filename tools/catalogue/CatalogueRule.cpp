#include "CatalogueRule.h"

#include "platform/TextCodec.h"

namespace CatalogueRule {

namespace {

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

int PlaceOf(const Class& cls, int gameId) {
    return static_cast<int>((static_cast<long long>(gameId) * cls.multiplier + cls.offset) % kLastGameId);
}

// The first place of the class's order that the sub-class takes.
int FirstPlace(const Class& cls, const SubClass& subClass) {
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

std::string Utf8(std::wstring_view text) {
    return TextCodec::WideToUtf8(text);
}

}  // namespace

std::span<const Class> Classes() {
    return kClasses;
}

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
