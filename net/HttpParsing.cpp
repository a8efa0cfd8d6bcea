/*
 * Every reader goes through FindHeader, which matches a name case-blind at a line start and needs
 * ":" right after it. HeaderValue then drops every space and HeaderText trims the white space
 * around the value. The number, date and range parsers read those values, and JudgeRangedAnswer
 * joins status, range and validator into one verdict. KeepLastAnswerHeader drops earlier answers,
 * so the headers hold only the final one.
 */
#include "HttpParsing.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/Files.h"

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
    // from_chars takes no "+", so one is skipped here; " +42abc" gives 42, and text with no digit
    // gives nothing.
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    if (start < text.size() && text[start] == '+') ++start;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + start) return std::nullopt;
    return value;
}

// The text after "name:" on the first line of that header, up to (not including) its "\n".
std::optional<std::string_view> FindHeader(std::string_view headers, std::string_view name) {
    for (size_t line = 0; line < headers.size();) {
        size_t end = headers.find('\n', line);
        // A last line with no "\n" is never matched, so a header must be terminated to be found.
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view text = headers.substr(line, end - line);
        // Requiring ":" at name.size() keeps "ETag" from matching a line "ETags: x".
        if (StartsWithNoCase(text, name) && text.size() > name.size() && text[name.size()] == ':')
            return text.substr(name.size() + 1);
        line = end + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> HeaderValue(std::string_view headers, std::string_view name) {
    std::optional<std::string_view> found = FindHeader(headers, name);
    if (!found) return std::nullopt;
    // Only spaces go, so "Content-Length: 1234\r" gives "1234\r"; LeadingNumber stops at the "\r"
    // and reads 1234.
    std::string value(*found);
    std::erase(value, ' ');
    return value;
}

std::optional<std::string> HeaderText(std::string_view headers, std::string_view name) {
    std::optional<std::string_view> found = FindHeader(headers, name);
    if (!found) return std::nullopt;
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::string_view value = *found;
    while (!value.empty() && isSpace(value.front())) value.remove_prefix(1);
    while (!value.empty() && isSpace(value.back())) value.remove_suffix(1);
    return std::string(value);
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
        // Unlike FindHeader, a last line without "\n" is still read, because end is clamped to the
        // size.
        size_t end = std::min(headers.find('\n', line), headers.size());
        std::string_view text = headers.substr(line, end - line);
        // Each status line overwrites the last, so after a redirect the final answer's code wins.
        // One whose number cannot be read sets 0.
        if (StartsWithNoCase(text, "HTTP/")) {
            size_t space = text.find(' ');
            if (space != std::string_view::npos)
                status = static_cast<int>(LeadingNumber(text.substr(space)).value_or(0));
        }
        line = end + 1;
    }
    return status;
}

std::optional<ContentRange> ParseContentRange(std::string_view headers) {
    std::optional<std::string> value = HeaderValue(headers, "Content-Range");
    if (!value || !StartsWithNoCase(*value, "bytes")) return std::nullopt;
    // The spaces are already gone, so "bytes 100-199/1000\r" arrives as "bytes100-199/1000\r" and
    // leaves "100-199/1000\r": from 100, to 199, total 1000.
    std::string_view text = std::string_view(*value).substr(5);
    const size_t dash = text.find('-'), slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
        return std::nullopt;
    std::optional<std::int64_t> from = LeadingNumber(text.substr(0, dash));
    std::optional<std::int64_t> to = LeadingNumber(text.substr(dash + 1, slash - dash - 1));
    std::string_view total = text.substr(slash + 1);
    std::optional<std::int64_t> size =
        total.starts_with('*') ? std::optional<std::int64_t>(-1) : LeadingNumber(total);
    if (!from || !to || !size) return std::nullopt;
    return ContentRange{*from, *to, *size};
}

std::string ParseValidator(std::string_view headers) {
    // If-Range must send the value back as it came: one with a control byte counts as none.
    auto sendable = [](const std::string& value) { return !Files::HoldsControlByte(value); };
    // A weak ETag names no exact bytes, and a date may not stand in for a file that has an ETag:
    // the server could change the file and keep the date.
    std::optional<std::string> etag = HeaderText(headers, "ETag");
    // A weak ETag yields empty without falling back to the date. HeaderText has trimmed the "\r",
    // so only bytes inside the value count as control bytes.
    if (etag && !etag->empty()) return !etag->starts_with("W/") && sendable(*etag) ? *etag : std::string();
    std::string date = HeaderText(headers, "Last-Modified").value_or(std::string());
    return sendable(date) ? date : std::string();
}

RangedAnswer JudgeRangedAnswer(std::string_view headers, std::int64_t from, std::int64_t size,
                               std::string& validator) {
    const int status = ParseStatusCode(headers);
    std::string named = ParseValidator(headers);
    if (status == 206) {
        std::optional<ContentRange> range = ParseContentRange(headers);
        // With from 500 and size 1000, only "bytes 500-…/1000" passes this check.
        if (!range || range->from != from || range->total != size) return RangedAnswer::Refuse;
        // If the caller has "\"a\"" and the 206 names "\"b\"", a resume from 500 is refused. From
        // 0 the caller's validator becomes "\"b\"" and the bytes append.
        if (named.empty() || named == validator) return RangedAnswer::Append;
        // On a resume, a server that ignores If-Range shows itself by naming another version; an
        // empty file takes the version that comes, whatever the HEAD named.
        if (from > 0) return RangedAnswer::Refuse;
        validator = std::move(named);
        return RangedAnswer::Append;
    }
    // A 200 replaces the validator even with an empty one, so the restarted bytes carry whatever
    // this answer names.
    if (status == 200 && ParseContentLength(headers) == size) {
        validator = std::move(named);
        return RangedAnswer::Restart;
    }
    return RangedAnswer::Refuse;
}

void KeepLastAnswerHeader(std::string& headers, std::string_view line) {
    // Lines come one at a time, so a new status line discards the headers of a redirect or "100
    // Continue".
    if (line.starts_with("HTTP/")) headers.clear();
    headers.append(line);
}

void EscapeSpaces(std::string& text) {
    // Searching from at + 3 skips the inserted "%20", so "a b c" becomes "a%20b%20c".
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 3))
        text.replace(at, 1, "%20");
}
