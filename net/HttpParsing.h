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

// The same value as sent, without the white space around it.
std::optional<std::string> HeaderText(std::string_view headers, std::string_view name);

// Content-Length as a number; 0 when absent or unreadable. Sizes are 64-bit.
std::int64_t ParseContentLength(std::string_view headers);

// Last-Modified exactly as HeaderValue gives it; empty when absent.
std::string ParseLastModified(std::string_view headers);

// The status code of the last status line ("HTTP/1.1 206 ..."); 0 when there is none.
int ParseStatusCode(std::string_view headers);

// "Content-Range: bytes FROM-TO/TOTAL"; nothing when absent or unreadable. A total of "*"
// (unknown) reads as -1.
struct ContentRange {
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::int64_t total = 0;
};
std::optional<ContentRange> ParseContentRange(std::string_view headers);

// What identifies this version of the file, as If-Range takes it: the ETag, or the
// Last-Modified date when there is no ETag; empty when the answer names neither, when its ETag is
// weak, or when the one taken holds a control byte, which If-Range could not send back as it came.
std::string ParseValidator(std::string_view headers);

// The verdict on the answer to a request for the bytes from `from` of a file whose HEAD gave
// `size`: a 206 is appended when its range starts at `from`, its total is the size and, on a
// resume, it names no other version than `validator`; a 200 starts the file again when its
// length is the size; anything else is refused, and its body is never stored.
// `validator` names the version of the bytes before `from` (of the HEAD's, for an empty file);
// once an answer is kept, it names the version of the bytes that come: the one that answer
// names, when it names one or starts the file again.
enum class RangedAnswer { Append, Restart, Refuse };
RangedAnswer JudgeRangedAnswer(std::string_view headers, std::int64_t from, std::int64_t size,
                               std::string& validator);

// Adds one header line as libcurl delivers them. A status line begins a new answer (after a
// redirect or a "100 Continue"), so only the last answer's headers are kept.
void KeepLastAnswerHeader(std::string& headers, std::string_view line);

// Every " " becomes "%20"; no other character is touched.
void EscapeSpaces(std::string& text);
