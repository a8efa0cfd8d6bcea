/*
 * Reads one File entry of the update list into plain fields and checks its paths. Read steps into
 * the entry, takes each child's text in turn through GetChildElemData, turns the size text into a
 * clamped number and steps back out, so the caller's search for the next File goes on after this
 * entry. NormalisePaths then settles save and name, sharing one set of targets across all entries
 * of a list so that a repeated target is refused.
 */
#include "UpdateListEntry.h"

#include <algorithm>
#include <cwctype>

#include "UpdateEntryPath.h"
#include "platform/XmlDocument.h"

// A child that is not found gives an empty string, the same as a child with no text.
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

std::int64_t UpdateListEntry::ParseSize(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    // The loop stops as soon as value exceeds kMaxSize, so value * 10 + 9 stays far inside the
    // int64 range; " 42kB" gives 42, "-5" gives 0.
    std::int64_t value = 0;
    // Every further digit would only push the value past the clamp.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9' && value <= kMaxSize; ++i)
        value = value * 10 + (text[i] - L'0');
    // A minus sign gives 0 whatever the digits.
    return negative ? 0 : std::min(value, kMaxSize);
}

bool UpdateListEntry::NormalisePaths(std::set<std::wstring>& targetsSeen) {
    std::optional<std::wstring> target = UpdateEntryPath::Normalise(save);
    // The insert comes last, so a refused or working name is never added to targetsSeen.
    if (!target || UpdateEntryPath::IsWorkingName(*target) || !targetsSeen.insert(*target).second)
        return false;
    save = *target;
    // An empty name is kept as it is; only a given name must normalise.
    if (!name.empty()) {
        std::optional<std::wstring> shown = UpdateEntryPath::Normalise(name);
        if (!shown) return false;
        name = *shown;
    }
    return true;
}
