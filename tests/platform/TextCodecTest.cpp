#include <gtest/gtest.h>

#include "platform/TextCodec.h"

namespace {

const std::string kZhongGbk = "\xD6\xD0";          // 中
const std::string kZhongUtf8 = "\xE4\xB8\xAD";     // 中

TEST(TextCodec, GbkAndWideRoundTrip) {
    EXPECT_EQ(TextCodec::GbkToWide("abc" + kZhongGbk), L"abc中");
    EXPECT_EQ(TextCodec::WideToGbk(L"abc中文"), "abc" + kZhongGbk + "\xCE\xC4");
    EXPECT_EQ(TextCodec::GbkToWide(TextCodec::WideToGbk(L"2.0正式版")), L"2.0正式版");
}

TEST(TextCodec, CharacterOutsideGbkBecomesQuestionMarkAndTheRestSurvives) {
    EXPECT_EQ(TextCodec::WideToGbk(L"a\U0001F600b中"), "a?b" + kZhongGbk);
    EXPECT_EQ(TextCodec::WideToGbk(L"\u0E01x"), "?x");  // Thai letter: not in GBK
}

TEST(TextCodec, BrokenInputIsReplacedNotCut) {
    // A lone GBK lead byte at the end, and invalid UTF-8 in the middle.
    EXPECT_EQ(TextCodec::GbkToWide("ab\xD6"), L"ab?");
    EXPECT_EQ(TextCodec::Utf8ToWide("a\xC3\x28z"), L"a?(z");
}

TEST(TextCodec, Utf8DropsByteOrderMark) {
    EXPECT_EQ(TextCodec::Utf8ToWide("\xEF\xBB\xBF" + kZhongUtf8), L"中");
    EXPECT_EQ(TextCodec::WideToUtf8(L"中"), kZhongUtf8);
    EXPECT_EQ(TextCodec::GbkToUtf8(kZhongGbk), kZhongUtf8);
    EXPECT_EQ(TextCodec::Utf8ToGbk(kZhongUtf8), kZhongGbk);
}

TEST(TextCodec, EmptyText) {
    EXPECT_EQ(TextCodec::WideToGbk(L""), "");
    EXPECT_EQ(TextCodec::Utf8ToWide(""), L"");
}

TEST(TextCodec, IsValidUtf8) {
    struct Row {
        const char* bytes;
        bool valid;
    } rows[] = {
        {"plain", true},        {"\xE4\xB8\xAD", true},      {"\xF0\x9F\x98\x80", true},
        {"\xC3\x28", false},    {"\xC0\x80", false},         {"\xE4\xB8", false},
        {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xFF", false},
    };
    for (const Row& row : rows) EXPECT_EQ(TextCodec::IsValidUtf8(row.bytes), row.valid) << row.bytes;
}

TEST(TextCodec, LongTextGrowsTheBuffer) {
    std::wstring text(100000, L'中');
    EXPECT_EQ(TextCodec::GbkToWide(TextCodec::WideToGbk(text)), text);
}

}  // namespace
