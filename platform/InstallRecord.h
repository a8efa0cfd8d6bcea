#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// What the installer records about the installation (in place of the system's uninstall
// entry): named text values in "$XDG_CONFIG_HOME/Orbelle/install.conf", one "name=value"
// line each, UTF-8. Names are matched without regard to case.
namespace InstallRecord {

std::filesystem::path FilePath();

std::optional<std::wstring> ReadValue(std::wstring_view name);
// Adds or replaces the value, writing the whole file anew; false when it could not be written.
bool WriteValue(std::wstring_view name, std::wstring_view value);

}  // namespace InstallRecord
