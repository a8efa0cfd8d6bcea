#include "UpdateListEntry.h"

#include <cwctype>
#include <limits>

#include "UpdateEntryPath.h"
#include "platform/XmlDocument.h"

std::wstring GetChildElemData(XmlDocument& document, const wchar_t* name) {
    return document.FindChildElem(name) ? document.GetChildData() : std::wstring();
}

UpdateListEntry UpdateListEntry::Read(XmlDocument& document) {
    UpdateListEntry entry;
    document.IntoElem();
    entry.name = GetChildElemData(document, L"name");
    entry.save = GetChildElemData(document, L"save");
    entry.url = GetChildElemData(document, L"URL");
    entry.md5 = GetChildElemData(document, L"md5");
    entry.size = ParseSize(GetChildElemData(document, L"size"));
    document.OutOfElem();
    return entry;
}

std::optional<std::int64_t> UpdateListEntry::ParseSize(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    std::int64_t value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits) {
        if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::nullopt;
        value = value * 10 + (text[i] - L'0');
    }
    // A negative size promises nothing, like a missing one.
    if (digits == 0 || (negative && value != 0)) return std::nullopt;
    return value;
}

bool UpdateListEntry::NormalisePaths(std::set<std::wstring>& targetsSeen) {
    std::optional<std::wstring> target = UpdateEntryPath::Normalise(save);
    if (!target || !targetsSeen.insert(*target).second) return false;
    save = *target;
    if (!name.empty()) {
        std::optional<std::wstring> shown = UpdateEntryPath::Normalise(name);
        if (!shown) return false;
        name = *shown;
    }
    return true;
}
