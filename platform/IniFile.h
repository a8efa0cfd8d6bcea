#pragma once

#include <string>
#include <string_view>

// Reads INI files the way Windows profile functions do: section and key names match without
// regard to case, values are trimmed and lose one pair of surrounding quotes, lines starting
// with ";" are comments, and the first matching section and key win. The file may be UTF-16
// (with its byte-order mark), UTF-8 or GBK.
namespace IniFile {

// The value in the file's bytes, or the fallback when the section or the key is missing.
std::wstring ValueOf(std::string_view bytes, std::wstring_view section, std::wstring_view key,
                     std::wstring_view fallback = {});

}  // namespace IniFile
