/*
 * Derives every field of a demo game from a hash of its id, so the same id always yields the same
 * game without a stored table. Names and genres come from CatalogueRule, so they match the
 * client's class list. The last kDays * kNewPerDay ids of the rule are released by day, and the
 * ids before them form the starting catalogue. DayList, NewOnDay and StartingGames only compute id
 * ranges.
 */
#include "DemoCatalogue.h"

#include <array>
#include <string_view>

#include "platform/TextCodec.h"
#include "tools/catalogue/CatalogueRule.h"

namespace {

constexpr int kNewPerDay = 3;
// The daily games are the top kDays * kNewPerDay ids, so the last day's last game is exactly
// kLastGameId.
constexpr int kFirstDailyGame = CatalogueRule::kLastGameId - DemoCatalogue::kDays * kNewPerDay + 1;
static_assert(kFirstDailyGame > CatalogueRule::kFirstGameId, "the starting catalogue keeps some games");

// Scrambles the bits so that neighbouring ids give unrelated hashes; Game applies it again to the
// hash for a separate size draw.
std::uint64_t Mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

struct KindTexts {
    const char* name;
    const char* english;
    const char* intro;
    const char* detail;
    const char* skill;
};

constexpr std::array<KindTexts, 5> kKinds = {{
    {"贪吃蛇", "Snake", "控制小蛇吃掉果子，身体越来越长。",
     "经典的贪吃蛇玩法：小蛇在方格场地里不停前进，每吃到一颗果子就长长一节、得十分。撞到墙壁或自己的身体游戏"
     "就结束。",
     "用方向键或 W、A、S、D 转向；提前规划路线，别把自己困在角落里。"},
    {"打砖块", "Breakout", "移动挡板反弹小球，击碎所有砖块。",
     "用挡板接住小球，把它弹向上方的彩色砖块。击碎全部砖块即可过关，小球掉落三次游戏结束。",
     "用鼠标或左右方向键移动挡板；用挡板边缘接球可以改变反弹角度。"},
    {"翻牌配对", "Memory Match", "翻开卡片，找出所有成对的图案。",
     "十六张卡片背面朝上排列，每次翻开两张：图案相同就留在桌面，不同就会重新盖上。用最少的步数找出全部八对。",
     "用鼠标点击卡片；记住每张翻过的图案位置。"},
    {"数字合并", "Merge Tiles", "滑动方块，把相同的数字合并成更大的数。",
     "在四乘四的棋盘上滑动所有方块，两个相同数字相撞就合成它们的和。每走一步会出现一个新方块，棋盘填满且无法"
     "合并时游戏结束。",
     "用方向键或 W、A、S、D 滑动；尽量把大数字留在一个角落。"},
    {"打地鼠", "Whack-a-Mole", "地鼠一冒头就敲下去，三十秒内看你能得几分。",
     "九个洞里随时会冒出地鼠，在它缩回去之前点中它就得十分。时间只有三十秒，眼疾手快才能拿高分。",
     "用鼠标点击冒出的地鼠；别乱点空洞。"},
}};

// Returns the name of the first class's sub-class among the game's sub-classes, or an empty string
// for an id outside the rule's range.
std::string GenreOf(int id) {
    const CatalogueRule::Class& first = CatalogueRule::Classes().front();
    for (int subClassId : CatalogueRule::SubClassesOf(id))
        for (const CatalogueRule::SubClass& subClass : first.subClasses)
            if (subClass.id == subClassId) return TextCodec::WideToUtf8(subClass.name);
    return {};
}

}  // namespace

DemoCatalogue::DemoCatalogue(bool largeArchives) : m_largeArchives(largeArchives) {}

DemoGame DemoCatalogue::Game(int id) const {
    const std::uint64_t hash = Mix(static_cast<std::uint64_t>(id));
    DemoGame game;
    game.id = id;
    game.kind = static_cast<GameKind>(hash % kKinds.size());
    const KindTexts& texts = kKinds[static_cast<size_t>(game.kind)];
    // Beyond the class rule's games (the large catalogues of benchmarks) a game is named after
    // one of them with a sequel number.
    const int named = (id - 1) % CatalogueRule::kLastGameId + 1;
    game.name = TextCodec::WideToUtf8(CatalogueRule::GameName(named));
    if (named != id) game.name += " " + std::to_string((id - 1) / CatalogueRule::kLastGameId + 1);
    game.srcname = texts.english;
    game.genre = GenreOf(named);
    game.players = (hash >> 20) % 4 == 0 ? "双人" : "单人";
    game.rating = std::to_string(3 + (hash >> 24) % 3) + "." + std::to_string((hash >> 28) % 10);
    game.views = std::to_string(100 + (hash >> 32) % 98000);
    game.language = (hash >> 40) % 5 == 0 ? "英文" : "中文";
    game.updatedate = std::to_string(2024 + (hash >> 44) % 3) + "-" + std::to_string(1 + (hash >> 46) % 12) +
                      "-" + std::to_string(1 + (hash >> 50) % 28);
    game.intro = texts.intro;
    game.detailintro = game.name + "（" + texts.name + "玩法）：" + texts.detail;
    game.playskill = texts.skill;
    game.icon = "ico\\" + std::to_string(id) + ".jpg";
    // Each game has two or three pictures, placed in folders by id / 100: id 1234 gets
    // "pic\12\1234_1.jpg" onward.
    const int pictures = 2 + static_cast<int>((hash >> 54) % 2);
    for (int k = 1; k <= pictures; ++k)
        game.pictures.push_back("pic\\" + std::to_string(id / 100) + "\\" + std::to_string(id) + "_" +
                                std::to_string(k) + ".jpg");
    game.level = 1 + static_cast<int>((hash >> 56) % 9);
    // Masked to 31 bits, so the seed stays below 2^31.
    game.seed = static_cast<std::uint32_t>(hash & 0x7FFFFFFF);
    game.hue = static_cast<std::uint32_t>((hash >> 12) % 360);

    // Most archives are small; some carry an asset pack of a few hundred KB or a few MB.
    const std::uint64_t size = Mix(hash);
    // A band below 2 (one game in 100) gives 1 MiB plus under 1.5 MiB. Bands 2 to 21 (one in 10)
    // give 40 KiB plus under 200 KiB. The rest stay under 24 KiB.
    const unsigned band = size % 200;
    if (band < 2)
        game.fillerBytes = (1 << 20) + (size >> 8) % (3 << 19);
    else if (band < 22)
        game.fillerBytes = (40 << 10) + (size >> 8) % (200 << 10);
    else
        game.fillerBytes = (size >> 8) % (24 << 10);
    // Among the rule's games, ids 7, 507 and 1007 get 48, 40 and 56 MiB, computed as 40 MiB plus
    // id % 3 times 8 MiB.
    if (m_largeArchives && id % 500 == 7)
        game.fillerBytes = (40ull << 20) + static_cast<std::uint64_t>(id % 3) * (8 << 20);
    return game;
}

std::vector<int> DemoCatalogue::NewOnDay(int day) const {
    std::vector<int> ids;
    for (int k = 0; k < kNewPerDay; ++k) ids.push_back(kFirstDailyGame + day * kNewPerDay + k);
    return ids;
}

std::vector<int> DemoCatalogue::DayList(int day) const {
    std::vector<int> ids;
    for (int back = 2; back >= 0; --back) {
        // Adding kDays before the modulo wraps early days backward: day 0 lists the new games of
        // days kDays - 2, kDays - 1 and 0, oldest first, for nine ids.
        std::vector<int> dayIds = NewOnDay((day - back + kDays) % kDays);
        ids.insert(ids.end(), dayIds.begin(), dayIds.end());
    }
    return ids;
}

std::vector<int> DemoCatalogue::StartingGames() const {
    std::vector<int> ids;
    // Every id below the first daily game, so the starting catalogue and the daily releases never
    // overlap.
    for (int id = CatalogueRule::kFirstGameId; id < kFirstDailyGame; ++id) ids.push_back(id);
    return ids;
}

std::vector<int> DemoCatalogue::AllGames() const {
    std::vector<int> ids;
    for (int id = CatalogueRule::kFirstGameId; id <= CatalogueRule::kLastGameId; ++id) ids.push_back(id);
    return ids;
}
