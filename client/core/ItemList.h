#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The "##"-list rule of the catalogue texts: every item is followed by the separator.
// Cuts the text before the first separator off `text` into `item` and drops the separator;
// false when `text` holds no separator (it is then left as it was, and so is `item`).
bool SplitNext(std::string& text, std::string_view separator, std::string& item);
// The same over views of a text that stays where it is.
bool SplitNext(std::string_view& text, std::string_view separator, std::string_view& item);

// The number of items the rule cuts from the text.
size_t CountItems(std::string_view text, std::string_view separator);
