#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text rules of desktop entry files (launchers and the autostart entry).
namespace DesktopEntryText {

// The group that holds an entry's own keys.
inline constexpr std::string_view kMainGroup = "[Desktop Entry]";

// One argument of an Exec line: quoted, with the characters the quotes do not protect escaped.
std::string QuoteExecArgument(const std::string& argument);

// A string value: backslashes and line breaks escaped.
std::string EscapeValue(const std::string& value);

// The value of the key in the file's main group, unescaped; nothing when it has none.
std::optional<std::string> ValueOf(std::string_view file, std::string_view key);

}  // namespace DesktopEntryText
