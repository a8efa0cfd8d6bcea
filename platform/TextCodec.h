#pragma once

#include <string>
#include <string_view>

// Conversions between the catalogue's narrow GBK text, wide text and UTF-8, through iconv.
// Nothing here touches the process locale. A character that the target cannot hold
// becomes "?" and the rest of the text is still converted. iconv decides every character
// once; its answers are remembered, so converting the catalogue's texts costs little more
// than copying them.
namespace TextCodec {

std::string WideToGbk(std::wstring_view text);
std::wstring GbkToWide(std::string_view text);

std::string WideToUtf8(std::wstring_view text);
// A leading byte-order mark is dropped; an invalid sequence becomes "?".
std::wstring Utf8ToWide(std::string_view text);

std::string GbkToUtf8(std::string_view text);
std::string Utf8ToGbk(std::string_view text);

// Strict check: every sequence is well formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view text);

// Whether the GBK text holds the part, compared as the characters both decode to, so that a
// match never starts or ends inside a character; with letter case. An empty part is in every text.
bool GbkContains(std::string_view text, std::string_view part);

}  // namespace TextCodec
