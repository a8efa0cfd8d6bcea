#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Files and paths. Wide paths are the programs' own form; the file system gets UTF-8.
namespace Files {

std::filesystem::path FromWide(std::wstring_view path);
// A narrow path in the catalogue's GBK code page.
std::filesystem::path FromGbk(std::string_view path);

// Whether a name from outside holds a NUL or another control byte (below 0x20, or 0x7F). Such a
// name is refused: the system would open another name than the one that was checked or shown.
bool HoldsControlByte(std::string_view name);

// The running executable's folder, with "/" separators and a trailing "/".
std::wstring ExecutableFolder();

// Creates the folder when nothing (file or folder) of that name exists; false when that fails.
bool CreateFolderIfAbsent(const std::filesystem::path& path);

// Opens the regular file at that path for reading (a symbolic link to one is followed) without
// waiting on a pipe or taking a terminal, and judges what was opened: -1 when it is missing,
// anything but a regular file (a pipe, a device, a folder), or cannot be opened.
int OpenRegularFile(const std::filesystem::path& path);
// The bytes of the regular file at that path, opened so: nothing when it cannot be, or is unreadable.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);
// The same for a file already open, read from where it stands; the descriptor stays open.
std::optional<std::string> ReadWholeFile(int fd);
// The bytes of the regular file of that name in the open folder (or of that path, with AT_FDCWD),
// opened so but without following a symbolic link at its last part: nothing too when it is
// larger than the bound.
std::optional<std::string> ReadRegularFile(int folderFd, const std::filesystem::path& name,
                                           std::uint64_t largest = UINT64_MAX);

// Writes a temporary file beside the target ("NAME.tmp-XXXXXX"), flushes it and renames it
// over the target, so the target is always either the old file or the whole new one.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Renames the file only when nothing has the new name yet; false, with errno EEXIST, when
// something has.
bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the temporary files that writes of this target left when they were interrupted:
// plain files named as those writes name them, never a folder or a link.
void RemoveLeftoverTemporaries(const std::filesystem::path& path);

// Renames the file to its name followed by the suffix, or by the suffix, "-" and the first
// number that names no file yet, so nothing kept earlier is replaced. The new path, or
// nothing when the file could not be renamed.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& path, std::string_view suffix);

}  // namespace Files
