#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the desktop shell does for the programs: opening a file, the trash, desktop launchers.
namespace Shell {

// A program found on PATH, or nothing.
std::optional<std::filesystem::path> FindProgram(const std::string& name);

// The command that opens a file or folder as the shell's "open" does: an executable file runs
// itself, a ".exe" runs through wine when it is installed, anything else goes to xdg-open.
// Nothing when no program can open it.
std::optional<std::vector<std::string>> OpenCommand(const std::filesystem::path& path);

// Opens the file detached from this process, with the working folder given. False when it
// could not be started.
bool Open(const std::filesystem::path& path, const std::filesystem::path& workingFolder);

// Moves a file or folder to the desktop trash.
bool MoveToTrash(const std::filesystem::path& path);

// The user's desktop folder: the XDG desktop folder of user-dirs.dirs, else ~/Desktop.
std::filesystem::path DesktopFolder();

// Writes a new launcher (a ".desktop" file) shown under the name, that opens the target in its
// working folder. Whatever has the launcher's name already is left as it is, and the result is
// false, as when the launcher could not be written.
bool WriteDesktopLauncher(const std::filesystem::path& launcher, const std::string& name,
                          const std::filesystem::path& target, const std::filesystem::path& workingFolder);

// Whether the file is a launcher that works in that folder (its "Path"): one written for what
// lives there. A link, or anything but a plain file, is no launcher.
bool LaunchesIn(const std::filesystem::path& launcher, const std::filesystem::path& workingFolder);

}  // namespace Shell
