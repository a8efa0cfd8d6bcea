/*
 * Checks a game id's text character by character, then builds its value.
 */
#include "GameId.h"

#include <algorithm>

std::optional<int> ParseGameId(std::string_view text) {
    if (text.empty() || text.size() > 5 || text.front() == '0') return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    // Text such as "65536" passes the length and digit checks and is refused only here; five
    // digits keep the sum far below int overflow.
    if (value > 65535) return std::nullopt;
    return value;
}
