#pragma once

#include <optional>
#include <string_view>

// A game id as the catalogue accepts it: a plain decimal from 1 to 65535 (no sign, no
// leading zero, no space), since messages carry ids in 16 bits. Anything else is no id.
std::optional<int> ParseGameId(std::string_view text);
