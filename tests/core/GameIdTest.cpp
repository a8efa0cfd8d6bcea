/*
 * Checks ParseGameId against a table of texts. Only plain decimal digits valued 1 to 65535 give a
 * number. A leading zero, a sign, a space, an exponent, a letter or the empty text gives no value.
 */
#include <gtest/gtest.h>

#include <optional>

#include "client/core/GameId.h"

namespace {

TEST(GameId, OnlyPlainDecimalsFrom1To65535) {
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"1", 1},
        {"12", 12},
        {"65535", 65535},
        {"0", std::nullopt},
        {"012", std::nullopt},
        {"65536", std::nullopt},
        {"100000", std::nullopt},
        {"", std::nullopt},
        {"+5", std::nullopt},
        {"-5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1e3", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseGameId(c.text), c.expected) << '"' << c.text << '"';
    }
}

}  // namespace
