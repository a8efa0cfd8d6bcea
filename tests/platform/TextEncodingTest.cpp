/*
 * Checks the platform text helpers against fixed byte and character cases: the lenient UTF-8
 * check, and the conversions between UTF-8, wide strings and the local code page, including a
 * local round trip.
 */
#include <gtest/gtest.h>

#include "platform/TextEncoding.h"

namespace {

// The cases pin the walk's rules: a sequence cut short by the end of input passes, a lead byte
// whose checked continuation is wrong fails, four-byte sequences fail, and overlong or surrogate
// forms pass.
TEST(TextEncoding, IsUtf8WalksLeniently) {
    const struct {
        const char* what;
        std::string bytes;
        bool expected;
    } cases[] = {
        {"empty", "", true},
        {"ascii", "gamelist", true},
        {"three-byte character", "\xE4\xB8\xAD", true},
        {"bad continuation", "\xC3\x28", false},
        {"ends in a lone lead byte", "abc\xE4", true},
        {"three-byte lead with one byte left", "\xE4\x41", true},
        {"three-byte lead with a bad second byte", "\xE4\x41\x41", false},
        {"four-byte sequence", "\xF0\x9F\x98\x80", false},
        {"overlong two-byte form", "\xC0\x80", true},
        {"encoded surrogate", "\xED\xA0\x80", true},
        {"continuation byte first", "\x80", false},
        {"GBK text", "\xD6\xD0\xCE\xC4", false},
        {"zero byte is a character", std::string("a\0b", 3), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUtf8(c.bytes.data(), c.bytes.size()), c.expected) << c.what;
    }
}

// A conversion ends at the first zero, a leading byte-order mark is dropped, and anything the
// target cannot hold becomes '?'. A bad continuation replaces only its lead byte, so the next byte
// is read on its own.
TEST(TextEncoding, ConversionsStopAtZeroAndReplaceWhatCannotBeHeld) {
    EXPECT_EQ(Utf8ToWide("\xEF\xBB\xBF\xE4\xB8\xAD"), L"中");
    EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(Utf8ToWide("a\xC3\x28"), L"a?(");
    EXPECT_EQ(WideToLocal(L"中文"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(WideToLocal(L"A😀B€"), "A?B\x80");
    EXPECT_EQ(WideToLocal(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(LocalToWide("\xD6\xD0\xCE\xC4"), L"中文");
    EXPECT_EQ(LocalToWide(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(LocalToWide(WideToLocal(L"体育竞速 2.0正式版")), L"体育竞速 2.0正式版");
}

}  // namespace
