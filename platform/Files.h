#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Files and paths. Wide paths are the programs' own form; the file system gets UTF-8.
namespace Files {

std::filesystem::path FromWide(std::wstring_view path);
// A narrow path in the catalogue's GBK code page.
std::filesystem::path FromGbk(std::string_view path);

// The running executable's folder, with "/" separators and a trailing "/".
std::wstring ExecutableFolder();

// Creates the folder when nothing (file or folder) of that name exists; false when that fails.
bool CreateFolderIfAbsent(const std::filesystem::path& path);

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Writes a temporary file beside the target, flushes it and renames it over the target,
// so the target is always either the old file or the whole new one.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace Files
