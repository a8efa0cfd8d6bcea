/*
 * Checks UiText's labels by index after decoding them from the local encoding. Indices outside the
 * table give an empty string, and every label below kCount except index 2 is non-empty and free of
 * "?".
 */
#include <gtest/gtest.h>

#include "client/core/UiText.h"
#include "platform/TextEncoding.h"

namespace {

TEST(UiText, HoldsTheLabelsInGbkByIndex) {
    UiText text;
    const struct {
        int index;
        std::wstring expected;
    } cases[] = {
        {0, L"最小化"},
        {2, L""},
        {15, L"全选//反选"},
        {31, L"Orbelle-下载管理"},
        {42, L"Orbelle-设置"},
        {49, L"同时下载最大个数(1-10)"},
        {54, L"退出"},
        {-1, L""},
        {55, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(LocalToWide(text.Text(c.index)), c.expected);
    }
    EXPECT_EQ(text.Text(3), "\xB9\xD8\xB1\xD5") << "GBK bytes of 关闭";
    // Walks every index, not just the sampled ones, so each stored label is covered.
    for (int i = 0; i < UiText::kCount; ++i) {
        EXPECT_EQ(i == 2, text.Text(i).empty()) << i;
        EXPECT_EQ(text.Text(i).find('?'), std::string::npos) << i;
    }
}

}  // namespace
