/*
 * Keeps named text values in a UTF-8 file and rereads it on every call, holding no state between
 * calls. ReadValue returns the first entry whose name matches without regard to case. WriteValue
 * drops every matching entry, appends the new one and writes the whole list back.
 */
#include "InstallRecord.h"

#include <cstdlib>
#include <cwctype>
#include <sstream>
#include <vector>

#include "Files.h"
#include "TextCodec.h"

namespace {

using Entries = std::vector<std::pair<std::wstring, std::wstring>>;

// Names of different lengths never match; towlower works one wide character at a time under the
// current C locale.
bool SameName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

Entries ReadEntries() {
    Entries entries;
    std::optional<std::string> bytes = Files::ReadWholeFile(InstallRecord::FilePath());
    // A missing or unreadable file reads as no entries, so ReadValue finds nothing and WriteValue
    // starts a new file.
    if (!bytes) return entries;
    std::istringstream lines(*bytes);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t equals = line.find('=');
        // Lines without "=" or with an empty name are skipped; the value is all text after the
        // first "=", so "a=b=c" gives name "a" and value "b=c".
        if (equals == std::string::npos || equals == 0) continue;
        entries.emplace_back(TextCodec::Utf8ToWide(line.substr(0, equals)),
                             TextCodec::Utf8ToWide(line.substr(equals + 1)));
    }
    return entries;
}

}  // namespace

namespace InstallRecord {

std::filesystem::path FilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path folder;
    if (config && *config) {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::filesystem::path(home ? home : "") / ".config";
    }
    return folder / "Orbelle" / "install.conf";
}

std::optional<std::wstring> ReadValue(std::wstring_view name) {
    for (const auto& [key, value] : ReadEntries())
        if (SameName(key, name)) return value;
    return std::nullopt;
}

bool WriteValue(std::wstring_view name, std::wstring_view value) {
    // Refuses what would break one entry per line: an empty name, a name holding "=" or a newline,
    // or a value holding a newline.
    if (name.empty() || name.find_first_of(L"=\n") != std::wstring_view::npos ||
        value.find(L'\n') != std::wstring_view::npos)
        return false;
    Entries entries = ReadEntries();
    // Removing every match keeps one entry per name; the replaced entry moves to the end of the
    // file.
    std::erase_if(entries, [&](const auto& entry) { return SameName(entry.first, name); });
    entries.emplace_back(name, value);
    std::string text;
    for (const auto& [key, entryValue] : entries)
        text += TextCodec::WideToUtf8(key) + "=" + TextCodec::WideToUtf8(entryValue) + "\n";
    std::error_code error;
    // A failure to make the folder is not reported here and shows only through the write's result.
    std::filesystem::create_directories(FilePath().parent_path(), error);
    return Files::WriteFileAtomically(FilePath(), text);
}

}  // namespace InstallRecord
