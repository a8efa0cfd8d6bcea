#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Conversions between the catalogue's narrow GBK text ("local"), wide text and UTF-8.

// Wide to GBK. The text ends at its first zero character; a character GBK cannot hold
// becomes "?" and the rest is still converted.
std::string WideToLocal(std::wstring_view text);
// GBK to wide. The text ends at its first zero byte; a byte sequence that is not GBK becomes "?".
std::wstring LocalToWide(std::string_view text);

// The same between GBK and the UTF-8 of XML files, in one step: Utf8ToLocal(t) is
// WideToLocal(Utf8ToWide(t)) and LocalToUtf8(t) is the UTF-8 of LocalToWide(t).
std::string Utf8ToLocal(std::string_view text);
std::string LocalToUtf8(std::string_view text);

// The lenient test of whether a text from outside is UTF-8: two- and three-byte sequences
// are checked for their continuation bytes only (overlong forms and surrogates pass), four-byte
// sequences are refused, and a sequence cut off by the end of the input passes.
bool IsUtf8(const char* bytes, std::size_t count);
// UTF-8 to wide. The text ends at its first zero byte; a byte-order mark is dropped and an
// invalid sequence becomes "?".
std::wstring Utf8ToWide(std::string_view text);
