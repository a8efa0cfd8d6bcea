/*
 * Checks and rewrites paths from the update list before any file is touched. Normalise turns a
 * path into a plain relative "/" path or refuses it. StaysInside then resolves it against the real
 * program folder. IsWorkingName keeps the updater's own working files out of the list's reach.
 */
#include "UpdateEntryPath.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "AsciiCase.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"

namespace UpdateEntryPath {

std::optional<std::wstring> Normalise(std::wstring_view path) {
    std::wstring text(path);
    for (wchar_t& c : text)
        if (c == L'\\') c = L'/';
    if (text.empty() || text.front() == L'/' || text.back() == L'/') return std::nullopt;
    const bool driveLetter = text.size() >= 2 && text[1] == L':' &&
                             ((text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z'));
    if (driveLetter) return std::nullopt;
    std::vector<std::wstring> parts;
    size_t start = 0;
    // The loop runs while start <= size, so the part after the last separator is taken too:
    // "a/./b//c" splits into a, ., b, an empty part and c, giving "a/b/c".
    while (start <= text.size()) {
        size_t end = text.find(L'/', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring part = text.substr(start, end - start);
        if (part == L".." || Files::HoldsControlByte(TextCodec::WideToUtf8(part))) return std::nullopt;
        if (!part.empty() && part != L".") parts.push_back(part);
        start = end + 1;
    }
    // A path made only of "." parts, such as "./.", leaves nothing and is refused.
    if (parts.empty()) return std::nullopt;
    std::wstring normalised;
    for (const std::wstring& part : parts) normalised += (normalised.empty() ? L"" : L"/") + part;
    return normalised;
}

bool StaysInside(const std::filesystem::path& folder, const std::wstring& normalised) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error) return false;
    const std::filesystem::path target = folder / Files::FromWide(normalised);
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) return false;
    // Only the parent is resolved, as the file itself may not exist yet; weakly_canonical follows
    // the links of the parts that do exist.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target.parent_path(), error);
    if (error) return false;
    // The comparison is part by part, so /prog2 does not count as inside /prog.
    auto [rootEnd, resolvedAt] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    return rootEnd == root.end();
}

bool IsWorkingName(std::wstring_view normalised) {
    const std::wstring lower = LowerAscii(std::wstring(normalised));
    // The journal name counts only as the whole path, while the suffixes count on any part:
    // "data/x.magic/y" is a working name.
    if (lower == LowerAscii(std::wstring(kJournalName))) return true;
    for (size_t start = 0; start <= lower.size();) {
        size_t end = lower.find(L'/', start);
        if (end == std::wstring::npos) end = lower.size();
        const std::wstring_view part = std::wstring_view(lower).substr(start, end - start);
        if (part.ends_with(kTempSuffix) || part.ends_with(kBackupSuffix)) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace UpdateEntryPath
