#pragma once

#include <filesystem>
#include <string>

// The desktop session's autostart entry of a program, in place of the registry's Run value:
// "$XDG_CONFIG_HOME/autostart/<name>.desktop" whose Exec line is the program's quoted path.
namespace AutostartEntry {

// Where the entry of that name lives ($XDG_CONFIG_HOME, or ~/.config when it is not set).
std::filesystem::path EntryPath(const std::string& name);

// True when the entry exists and its Exec line is exactly the program's path, bare or
// enclosed in double quotes; an entry naming any other program counts as absent.
bool Names(const std::string& name, const std::filesystem::path& program);

// Writes the entry starting the program (the autostart folder is made when missing).
bool Write(const std::string& name, const std::filesystem::path& program);

// Removes the entry; true when none is left afterwards.
bool Remove(const std::string& name);

// The Exec value that starts the program: its path in double quotes, with the characters
// the quotes do not protect escaped, written as a desktop entry string.
std::string ExecValue(const std::filesystem::path& program);

}  // namespace AutostartEntry
