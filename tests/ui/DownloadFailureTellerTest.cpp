/*
 * Checks the text DownloadFailureTeller::Text builds from a list of failures, and when the teller
 * hands such a text to its callback. The table covers how game names are listed, counted and cut
 * and how each failure kind gets its own sentence. The last test reports failures, a cancel and
 * removals in mixed order and pumps the event loop until the callback has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTest.h"
#include "client/ui/DownloadFailureTeller.h"

namespace {

using Failure = DownloadFailureTeller::Failure;
using Kind = DownloadFailureTeller::Kind;

// Shorthands for the three failure kinds; only a folder in the way carries a path.
Failure Failed(const wchar_t* name) {
    return {name, Kind::Failed, {}};
}
Failure NoRoom(const wchar_t* name) {
    return {name, Kind::NoRoom, {}};
}
Failure InTheWay(const wchar_t* name, const wchar_t* path) {
    return {name, Kind::FolderInTheWay, path};
}

struct TextCase {
    const char* name;
    std::vector<Failure> failures;
    std::wstring text;
};

void PrintTo(const TextCase& row, std::ostream* out) {
    *out << row.name;
}

class DownloadFailureTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DownloadFailureTextTest, NamesAFewGamesCountsMoreAndSaysWhatToDoForEachKind) {
    EXPECT_EQ(DownloadFailureTeller::Text(GetParam().failures), GetParam().text);
}

// Up to three names are listed and a fourth turns the sentence into a count; a 16-character name
// stands whole while 17 characters are cut to 15 plus "…"; a long path keeps its first 29 and last
// 30 characters around the ellipsis. Kinds come out as failed, no room, then folders in the way,
// each on its own line; folders in the way get one line per game up to three, the rest counted, so
// five give three lines and 5 − 3 = 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, DownloadFailureTextTest,
    ::testing::Values(
        TextCase{"OneGame", {Failed(L"星际矿工")}, L"游戏《星际矿工》下载失败，请稍后重新下载！"},
        TextCase{"ThreeGames",
                 {Failed(L"星际矿工"), Failed(L"深海探险"), Failed(L"Tetris")},
                 L"游戏《星际矿工》、《深海探险》、《Tetris》下载失败，请稍后重新下载！"},
        TextCase{"FourGames",
                 {Failed(L"A"), Failed(L"B"), Failed(L"C"), Failed(L"D")},
                 L"《A》、《B》、《C》等4个游戏下载失败，请稍后重新下载！"},
        TextCase{"ANameOfSixteenCharactersStandsWhole",
                 {Failed(L"一二三四五六七八九十一二三四五六")},
                 L"游戏《一二三四五六七八九十一二三四五六》下载失败，请稍后重新下载！"},
        TextCase{"ALongerNameIsCut",
                 {Failed(L"一二三四五六七八九十一二三四五六七"), Failed(L"B")},
                 L"游戏《一二三四五六七八九十一二三四五…》、《B》下载失败，请稍后重新下载！"},
        TextCase{"OneShortOfRoom",
                 {NoRoom(L"星际矿工")},
                 L"游戏《星际矿工》：磁盘空间不足，请清理磁盘！"},
        TextCase{"FourShortOfRoom",
                 {NoRoom(L"A"), NoRoom(L"B"), NoRoom(L"C"), NoRoom(L"D")},
                 L"《A》、《B》、《C》等4个游戏：磁盘空间不足，请清理磁盘！"},
        TextCase{"AFolderInTheWay",
                 {InTheWay(L"星际矿工", L"game/134/data")},
                 L"游戏《星际矿工》的新版本无法安装：“game/134/data”是文件夹，"
                 L"新版本在此处是文件，请移走它后重新下载！"},
        TextCase{"AVeryLongPathKeepsItsStartAndEnd",
                 {InTheWay(L"A", L"game/134/data/levels/forest/tiles/autumn/large/variant-07/tile-0031.png")},
                 L"游戏《A》的新版本无法安装："
                 L"“game/134/data/levels/forest/t…large/variant-07/tile-0031.png”是文件夹，"
                 L"新版本在此处是文件，请移走它后重新下载！"},
        TextCase{"EveryKindAtOnceSaysOneSentenceEachOnALineOfItsOwn",
                 {InTheWay(L"A", L"game/1/data"), Failed(L"B"), NoRoom(L"C"), Failed(L"D")},
                 L"游戏《B》、《D》下载失败，请稍后重新下载！\n"
                 L"游戏《C》：磁盘空间不足，请清理磁盘！\n"
                 L"游戏《A》的新版本无法安装：“game/1/data”是文件夹，"
                 L"新版本在此处是文件，请移走它后重新下载！"},
        TextCase{"MoreFoldersInTheWayThanAFewAreCounted",
                 {InTheWay(L"A", L"game/1/a"), InTheWay(L"B", L"game/2/b"), InTheWay(L"C", L"game/3/c"),
                  InTheWay(L"D", L"game/4/d"), InTheWay(L"E", L"game/5/e")},
                 L"游戏《A》的新版本无法安装：“game/1/a”是文件夹，新版本在此处是文件，请移走它后重新下载！\n"
                 L"游戏《B》的新版本无法安装：“game/2/b”是文件夹，新版本在此处是文件，请移走它后重新下载！\n"
                 L"游戏《C》的新版本无法安装：“game/3/c”是文件夹，新版本在此处是文件，请移走它后重新下载！\n"
                 L"另有2个游戏的新版本同样无法安装！"}),
    [](const auto& row) { return std::string(row.param.name); });

// What the worker reports reaches the box with the game's removal; an unpacking that no download
// waits on is told with them; the user's cancel is not told, whatever the worker said before.
TEST(DownloadFailureTellerTest, TellsEachReportedKindOnceItsDownloadIsRemovedAndNeverACancel) {
    // Game 2's cancel keeps it out although it was reported failed, game 5 was never reported, and
    // the unpacking failure of game 4 joins game 1 in the one no-room sentence; only one text is
    // told, so the test waits for the callback.
    GuiTest::EnsureApplication();
    std::vector<std::wstring> told;
    DownloadFailureTeller teller([&](const std::wstring& text) { told.push_back(text); });
    teller.Failed(1, Kind::NoRoom);
    teller.Failed(2);
    teller.Failed(3, Kind::FolderInTheWay, L"game/3/data");
    teller.Cancelled(2);
    teller.Removed(2, L"B");
    teller.Removed(3, L"C");
    teller.FailedUnpacking(4, L"D", Kind::NoRoom);
    teller.Removed(1, L"A");
    teller.Removed(5, L"E");  // never reported failed
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return !told.empty(); }));
    EXPECT_EQ(told, std::vector<std::wstring>{L"游戏《A》、《D》：磁盘空间不足，请清理磁盘！\n"
                                              L"游戏《C》的新版本无法安装：“game/3/data”是文件夹，"
                                              L"新版本在此处是文件，请移走它后重新下载！"});
}

}  // namespace
