#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Paths that the update list gives for the program folder's files. Only plain relative
// paths are taken: "\" and "/" both separate folders, "." parts and doubled separators
// fall away, and a path that is empty, absolute, has a drive letter, climbs with "..", holds
// a NUL or another control byte or names a folder (a trailing separator) is refused.
namespace UpdateEntryPath {

// The path with "/" separators, or nothing when it is refused.
std::optional<std::wstring> Normalise(std::wstring_view path);

// True when the normalised path, with every symbolic link on its way resolved, still lies
// inside the folder, and the path itself is no symbolic link.
bool StaysInside(const std::filesystem::path& folder, const std::wstring& normalised);

// The updater's own working files: downloads beside their targets, the old files kept until
// an update is complete, and the journal of a running update.
inline constexpr std::wstring_view kTempSuffix = L".magic";
inline constexpr std::wstring_view kBackupSuffix = L".novalift-old";
inline constexpr std::wstring_view kJournalName = L"Novalift.journal";

// True when the normalised path names a working file or lies in a folder named like one
// (letter case aside), so no list can have the updater replace or delete its own files.
bool IsWorkingName(std::wstring_view normalised);

}  // namespace UpdateEntryPath
