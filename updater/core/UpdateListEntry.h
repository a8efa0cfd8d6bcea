#pragma once

#include <cstdint>
#include <set>
#include <string>

class XmlDocument;

// One "File" entry of the update list as written, its children read in the list's order
// (name, save, URL, md5, size), each search going on after the child found before it.
struct UpdateListEntry {
    std::wstring name;
    std::wstring save;
    std::wstring url;
    std::wstring md5;
    std::int64_t size = 0;  // only a progress figure: the digest tells whether a file is right

    // No update file is larger; a listed size above it counts as this.
    static constexpr std::int64_t kMaxSize = std::int64_t{1} << 40;

    // Reads the entry at the document's current child position and comes back out.
    static UpdateListEntry Read(XmlDocument& document);
    // Normalises save and name (UpdateEntryPath); false when either is refused, when save
    // names one of the updater's working files, or when save names a target already in
    // targetsSeen, to which it is added.
    bool NormalisePaths(std::set<std::wstring>& targetsSeen);
    // Leading blanks, an optional sign, then decimal digits; anything after them is ignored.
    // No digits or a negative number read as 0; the value is clamped to kMaxSize.
    static std::int64_t ParseSize(const std::wstring& text);
};

// The text of the next child element of that name after the child position, or "" when
// there is none; a found child becomes the child position.
std::wstring GetChildElemData(XmlDocument& document, const wchar_t* name);
