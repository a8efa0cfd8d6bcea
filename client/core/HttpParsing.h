#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reading the header text of an HTTP answer ("HTTP/1.1 200 OK\r\nName: value\r\n...").
// Header names are matched without regard to case, and only at the start of a line.

// The value of the first header of that name up to its line end, with every space
// removed and the "\r" kept; nothing when the header or its line end is missing.
std::optional<std::string> HeaderValue(std::string_view headers, std::string_view name);

// Content-Length as a number; 0 when absent or unreadable. Sizes are 64-bit.
std::int64_t ParseContentLength(std::string_view headers);

// Last-Modified exactly as HeaderValue gives it; empty when absent.
std::string ParseLastModified(std::string_view headers);

// The status code of the last status line ("HTTP/1.1 206 ..."); 0 when there is none.
int ParseStatusCode(std::string_view headers);

// The first byte position of "Content-Range: bytes FROM-TO/SIZE"; nothing when absent.
std::optional<std::int64_t> ParseContentRangeStart(std::string_view headers);

// Every " " becomes "%20"; no other character is touched.
void EscapeSpaces(std::string& text);
