/*
 * Checks that MarkupFormat::Format fills printf-style conversions from a braced list of values. It
 * covers the width, precision, flag and %% forms the windows use, and what comes out when a
 * value's type or the number of values does not match the format.
 */
#include <gtest/gtest.h>

#include "markup/MarkupFormat.h"

namespace {

TEST(MarkupFormatTest, FormatsTheConversionsTheWindowsUse) {
    const std::wstring name = L"游戏/一";
    EXPECT_EQ(MarkupFormat::Format(L"/c=%x,font_face=%s,font_height=%d/%s", {0xffffff, L"宋体", 12, name}),
              L"/c=ffffff,font_face=宋体,font_height=12/游戏/一");
    EXPECT_EQ(MarkupFormat::Format(L"%d%%", {57}), L"57%");
    EXPECT_EQ(MarkupFormat::Format(L"%2.3fMB", {12.5}), L"12.500MB");
    EXPECT_EQ(MarkupFormat::Format(L"%s%d:%d", {L"正在下载最新游戏图片", 3, 2}), L"正在下载最新游戏图片3:2");
    EXPECT_EQ(MarkupFormat::Format(L"[%5d|%-3s|%X]", {42, L"ab", 255}), L"[   42|ab |FF]");
}

TEST(MarkupFormatTest, MismatchedOrMissingValuesNeverReadPastTheArguments) {
    EXPECT_EQ(MarkupFormat::Format(L"%d and %s", {L"text", 7}), L"text and 7");
    EXPECT_EQ(MarkupFormat::Format(L"%s|%d|%x", {L"only"}), L"only||");
    EXPECT_EQ(MarkupFormat::Format(L"100%", {}), L"100%");
    // Under %x, -1 comes out as its 32-bit pattern: eight f digits.
    EXPECT_EQ(MarkupFormat::Format(L"%x", {-1}), L"ffffffff");
}

}  // namespace
