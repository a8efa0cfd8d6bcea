/*
 * Escapes and reads desktop entry text: Exec arguments are quoted first and the result escaped
 * again as a string value, and ValueOf reverses only that second layer while scanning the main
 * group line by line.
 */
#include "DesktopEntryText.h"

namespace DesktopEntryText {
namespace {

std::string UnescapedValue(std::string_view value) {
    std::string plain;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's':
                plain += ' ';
                break;
            case 'n':
                plain += '\n';
                break;
            case 't':
                plain += '\t';
                break;
            case 'r':
                plain += '\r';
                break;
            // Any other escaped character stands for itself, so a doubled backslash gives one.
            default:
                plain += value[i];
                break;
        }
    }
    return plain;
}

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    // A line of blanks only trims to an empty view.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::string QuoteExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // For example a$b%c becomes "a\$b%%c", quotes included.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

std::string EscapeValue(const std::string& value) {
    std::string escaped;
    for (char c : value) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else if (c == '\t')
            escaped += "\\t";
        else
            escaped += c;
    }
    return escaped;
}

std::optional<std::string> ValueOf(std::string_view file, std::string_view key) {
    bool inGroup = false;
    for (size_t start = 0; start < file.size();) {
        size_t end = file.find('\n', start);
        if (end == std::string_view::npos) end = file.size();
        const std::string_view line = Trimmed(file.substr(start, end - start));
        start = end + 1;
        if (line.starts_with('[')) {
            // Only an exact main group header turns the search on; any other header, or a line
            // before the first header, is outside it.
            inGroup = line == kMainGroup;
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos || Trimmed(line.substr(0, equals)) != key) continue;
        // The first matching key in the group wins; later duplicates are never seen.
        return UnescapedValue(Trimmed(line.substr(equals + 1)));
    }
    return std::nullopt;
}

}  // namespace DesktopEntryText
