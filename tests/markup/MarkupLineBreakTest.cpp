/*
 * Table-driven checks of MarkupLineBreak::FirstLineLength. Given a text, how many characters fit,
 * and whether the line already holds other text, it returns how many characters go on the first
 * line. Each row names one breaking rule, and that name also names the generated test.
 */
#include <gtest/gtest.h>

#include "markup/MarkupLineBreak.h"

namespace {

struct BreakCase {
    const char* name;
    const wchar_t* text;
    size_t fit;
    // Set when earlier text already sits on the line, so a word that does not fit may move whole
    // to the next line and the result can be 0.
    bool lineHoldsMore;
    size_t firstLine;
};

// Lets gtest show a failing row by its name rather than by its bytes.
void PrintTo(const BreakCase& row, std::ostream* out) {
    *out << row.name;
}

// In the first row, 10 characters fit, yet 11 are expected: the closing point, the eleventh
// character, hangs past the width rather than start the next line alone.
const BreakCase kCases[] = {
    {"PointThatDoesNotFitHangs", L"无法添加开机自动启动！", 10, false, 11},
    {"PointBeforeAClosingMarkDoesNotHang", L"按下「确定！」键", 5, false, 4},
    {"OpeningMarkNeverEndsALine", L"请点击「确定」按钮", 4, false, 3},
    {"ClosingBracketNeverStartsALine", L"游戏（英文版）下载", 6, false, 5},
    {"BreakFollowsAClausePointInTheLinesSecondHalf", L"磁盘空间不足，请清理磁盘！", 10, false, 7},
    {"ClausePointInTheFirstHalfIsPassedOver", L"好，这是一个很长的句子啊", 10, false, 10},
    {"LatinWordsBreakAtSpaces", L"alpha beta gamma", 8, false, 6},
    {"NumberStaysWhole", L"版本3.5发布了", 4, false, 2},
    {"NumbersStayWholeAgainstChinese", L"在1到10之间", 4, false, 3},
    {"LongWordBreaksAfterASeparator", L"support@orbelle.example", 12, false, 8},
    {"LongWordBreaksWhereTheLineEndsWithoutASeparator", L"abcdefghijkl", 5, false, 5},
    {"WordMovesWholeToTheNextLineAfterOtherText", L"support@orbelle.example", 12, true, 0},
    {"TextThatFitsIsOneLine", L"解压失败！", 5, false, 5},
};

class MarkupLineBreakTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(MarkupLineBreakTest, FirstLineEndsWhereTheRulesAllow) {
    const BreakCase& row = GetParam();
    EXPECT_EQ(MarkupLineBreak::FirstLineLength(row.text, row.fit, row.lineHoldsMore), row.firstLine);
}

INSTANTIATE_TEST_SUITE_P(MarkupLineBreak, MarkupLineBreakTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BreakCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
