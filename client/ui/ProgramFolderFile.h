#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A file the catalogue names relative to the program folder (an icon, a picture), as a
// path to read. Nothing when the relative path leaves the folder (absolute, a drive, ".."
// above it) or passes through a symbolic link, so no file outside is ever read.
std::optional<std::filesystem::path> ProgramFolderFile(const std::wstring& programFolder, std::wstring_view relative);
