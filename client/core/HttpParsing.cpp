/*
 * Scans raw HTTP header text line by line with case-insensitive prefix matching. HeaderValue finds
 * one named header, and the Parse functions turn its value, or the status line, into a number or a
 * string.
 */
#include "HttpParsing.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// A decimal number after leading white space, as formatted stream input reads it.
std::optional<std::int64_t> LeadingNumber(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    // from_chars accepts a '-' but not a '+', so a leading plus is stepped over here; an overflow,
    // or no digits at all, gives nothing.
    if (start < text.size() && text[start] == '+') ++start;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + start) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> HeaderValue(std::string_view headers, std::string_view name) {
    for (size_t line = 0; line < headers.size();) {
        size_t end = headers.find('\n', line);
        // A final line with no '\n' is never matched.
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view text = headers.substr(line, end - line);
        if (StartsWithNoCase(text, name) && text.size() > name.size() && text[name.size()] == ':') {
            std::string value(text.substr(name.size() + 1));
            // The line "Content-Length: 1234\r" thus yields "1234\r", and reading a number from
            // that stops at the "\r".
            std::erase(value, ' ');
            return value;
        }
        line = end + 1;
    }
    return std::nullopt;
}

std::int64_t ParseContentLength(std::string_view headers) {
    std::optional<std::string> value = HeaderValue(headers, "Content-Length");
    if (!value) return 0;
    return LeadingNumber(*value).value_or(0);
}

std::string ParseLastModified(std::string_view headers) {
    return HeaderValue(headers, "Last-Modified").value_or(std::string());
}

int ParseStatusCode(std::string_view headers) {
    int status = 0;
    for (size_t line = 0; line < headers.size();) {
        // Unlike HeaderValue, this loop still reads a last line that has no '\n'.
        size_t end = std::min(headers.find('\n', line), headers.size());
        std::string_view text = headers.substr(line, end - line);
        if (StartsWithNoCase(text, "HTTP/")) {
            size_t space = text.find(' ');
            if (space != std::string_view::npos)
                status = static_cast<int>(LeadingNumber(text.substr(space)).value_or(0));
        }
        line = end + 1;
    }
    return status;
}

std::optional<std::int64_t> ParseContentRangeStart(std::string_view headers) {
    std::optional<std::string> value = HeaderValue(headers, "Content-Range");
    if (!value || !StartsWithNoCase(*value, "bytes")) return std::nullopt;
    // Spaces are already removed, so "bytes 100-199/200" arrives as "bytes100-199/200"; the number
    // read after the first five characters stops at '-', giving 100.
    return LeadingNumber(std::string_view(*value).substr(5));
}

void EscapeSpaces(std::string& text) {
    // The search resumes three characters on, past the inserted "%20", so "a b" becomes "a%20b" in
    // one pass.
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 3))
        text.replace(at, 1, "%20");
}
