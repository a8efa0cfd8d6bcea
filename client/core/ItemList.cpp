/*
 * Cuts items off the front of a text, where each item ends in a separator, one item per call.
 */
#include "ItemList.h"

bool SplitNext(std::string_view& text, std::string_view separator, std::string_view& item) {
    const size_t at = text.find(separator);
    // An empty separator is refused because find would match it at 0 every time. Text after the
    // last separator is no item, so "a##b" with "##" counts 1.
    if (separator.empty() || at == std::string_view::npos) return false;
    item = text.substr(0, at);
    text.remove_prefix(at + separator.size());
    return true;
}

bool SplitNext(std::string& text, std::string_view separator, std::string& item) {
    std::string_view rest = text;
    std::string_view cut;
    if (!SplitNext(rest, separator, cut)) return false;
    item = cut;
    text.erase(0, text.size() - rest.size());
    return true;
}

size_t CountItems(std::string_view text, std::string_view separator) {
    size_t count = 0;
    for (std::string_view item; SplitNext(text, separator, item);) ++count;
    return count;
}
