#pragma once

#include <string>

// The text rules of desktop entry files (launchers and the autostart entry).
namespace DesktopEntryText {

// One argument of an Exec line: quoted, with the characters the quotes do not protect escaped.
std::string QuoteExecArgument(const std::string& argument);

// A string value: backslashes and line breaks escaped.
std::string EscapeValue(const std::string& value);

}  // namespace DesktopEntryText
