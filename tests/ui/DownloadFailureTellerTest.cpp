#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui/DownloadFailureTeller.h"

namespace {

struct TextCase {
    const char* name;
    std::vector<std::wstring> games;
    std::wstring text;
};

void PrintTo(const TextCase& row, std::ostream* out) {
    *out << row.name;
}

class DownloadFailureTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DownloadFailureTextTest, NamesAFewGamesAndCountsMore) {
    EXPECT_EQ(DownloadFailureTeller::Text(GetParam().games), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DownloadFailureTextTest,
    ::testing::Values(TextCase{"OneGame", {L"星际矿工"}, L"游戏《星际矿工》下载失败，请稍后重新下载！"},
                      TextCase{"ThreeGames",
                               {L"星际矿工", L"深海探险", L"Tetris"},
                               L"游戏《星际矿工》、《深海探险》、《Tetris》下载失败，请稍后重新下载！"},
                      TextCase{"FourGames",
                               {L"A", L"B", L"C", L"D"},
                               L"《A》、《B》、《C》等4个游戏下载失败，请稍后重新下载！"},
                      TextCase{"ANameOfSixteenCharactersStandsWhole",
                               {L"一二三四五六七八九十一二三四五六"},
                               L"游戏《一二三四五六七八九十一二三四五六》下载失败，请稍后重新下载！"},
                      TextCase{"ALongerNameIsCut",
                               {L"一二三四五六七八九十一二三四五六七", L"B"},
                               L"游戏《一二三四五六七八九十一二三四五…》、《B》下载失败，请稍后重新下载！"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
