/*
 * Runs a table of relative paths through RelativePathInside. Each is expected either to come back
 * normalized with "/" separators or to be refused. Refused paths are those that climb above the
 * base, are rooted, name a drive, or hold a NUL or control character.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "client/core/RelativePathInside.h"

namespace {

using namespace std::string_view_literals;

TEST(RelativePathInside, NamesAreJudgedAsTheBytesTheyHold) {
    // The sv literals keep embedded NULs inside the view's length, so rows like "..\0/x.txt" reach
    // the function whole rather than being cut at the first NUL.
    const struct {
        std::wstring_view relative;
        const char* inside;  // nullptr: refused
    } cases[] = {
        {L"a/b/c.txt"sv, "a/b/c.txt"},
        {L"a\\b\\c.txt"sv, "a/b/c.txt"},
        {L"./a//b/../c.txt"sv, "a/c.txt"},
        {L"游戏/开始.html"sv, "游戏/开始.html"},
        {L"..a/b.."sv, "..a/b.."},
        {L"a/.."sv, ""},
        {L"../x.txt"sv, nullptr},
        {L"a/../../x.txt"sv, nullptr},
        {L"/x.txt"sv, nullptr},
        {L"\\x.txt"sv, nullptr},
        {L"D:x.txt"sv, nullptr},
        {L"..\0/x.txt"sv, nullptr},
        {L"..\0/..\0/..\0/x.txt"sv, nullptr},
        {L"..\0\0/x.txt"sv, nullptr},
        {L"..\0\\x.txt"sv, nullptr},
        {L"a\0b/x.txt"sv, nullptr},
        {L"x.txt\0"sv, nullptr},
        {L"\0"sv, nullptr},
        {L"a\x01.txt"sv, nullptr},
        {L"a/\x1f/x.txt"sv, nullptr},
        {L"a\n.txt"sv, nullptr},
        {L"a\x7f.txt"sv, nullptr},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        // Rows are traced by index, since names with NULs and control characters would print
        // poorly.
        SCOPED_TRACE("row " + std::to_string(row));
        const auto path = RelativePathInside(c.relative);
        if (c.inside) {
            // An accepted path may be empty, as "a/.." cancels back to the base itself.
            ASSERT_TRUE(path.has_value());
            EXPECT_EQ(path->string(), c.inside);
        } else {
            EXPECT_FALSE(path.has_value());
        }
    }
}

}  // namespace
