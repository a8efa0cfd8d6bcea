#pragma once

#include <filesystem>
#include <string_view>

// Per-user files of running programs (locks, sockets) in the user's runtime folder,
// which only the user can enter.
namespace RuntimeFolder {

// The runtime folder ($XDG_RUNTIME_DIR, or a private folder Qt makes when it is unset);
// empty when there is none that is safe to use.
std::filesystem::path Path();

// A file of the runtime folder named after a free text (a window title, a program name):
// the text is kept readable, and every byte outside [A-Za-z0-9_-] is written %XX, so no
// name can reach another folder. The suffix tells the kinds of file apart.
std::filesystem::path FileFor(std::wstring_view name, std::string_view suffix);

}  // namespace RuntimeFolder
