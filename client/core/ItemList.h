#pragma once

#include <string>
#include <string_view>

// The "##"-list rule of the catalogue texts: every item is followed by the separator.
// Cuts the text before the first separator off `text` into `item` and drops the separator;
// false when `text` holds no separator (it is then left as it was, and so is `item`).
bool SplitNext(std::string& text, std::string_view separator, std::string& item);
