#include "ItemList.h"

bool SplitNext(std::string& text, std::string_view separator, std::string& item) {
    size_t at = text.find(separator);
    if (separator.empty() || at == std::string::npos) return false;
    item = text.substr(0, at);
    text.erase(0, at + separator.size());
    return true;
}
