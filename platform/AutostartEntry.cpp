#include "AutostartEntry.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "DesktopEntryText.h"
#include "Files.h"

namespace AutostartEntry {
namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";

std::string UnescapedValue(std::string_view value) {
    std::string plain;
    for (size_t i = 0; i < value.size(); ++i) {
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
            default:
                plain += value[i];
                break;
        }
    }
    return plain;
}

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The Exec value of the file's main group, unescaped; nothing when it has none.
std::optional<std::string> ExecOf(const std::string& file) {
    bool inGroup = false;
    for (size_t start = 0; start < file.size();) {
        size_t end = file.find('\n', start);
        if (end == std::string::npos) end = file.size();
        const std::string_view line = Trimmed(std::string_view(file).substr(start, end - start));
        start = end + 1;
        if (line.starts_with('[')) {
            inGroup = line == kGroup;
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos || Trimmed(line.substr(0, equals)) != "Exec")
            continue;
        return UnescapedValue(Trimmed(line.substr(equals + 1)));
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path EntryPath(const std::string& name) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path folder;
    if (config && std::filesystem::path(config).is_absolute()) {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::filesystem::path(home ? home : "") / ".config";
    }
    return folder / "autostart" / (name + ".desktop");
}

std::string ExecValue(const std::filesystem::path& program) {
    return DesktopEntryText::EscapeValue(DesktopEntryText::QuoteExecArgument(program.string()));
}

bool Names(const std::string& name, const std::filesystem::path& program) {
    const std::optional<std::string> file = Files::ReadWholeFile(EntryPath(name));
    if (!file) return false;
    const std::optional<std::string> exec = ExecOf(*file);
    return exec && (*exec == program.string() || *exec == DesktopEntryText::QuoteExecArgument(program.string()));
}

bool Write(const std::string& name, const std::filesystem::path& program) {
    const std::filesystem::path path = EntryPath(name);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::string entry = std::string(kGroup) +
                              "\n"
                              "Type=Application\n"
                              "Name=" +
                              DesktopEntryText::EscapeValue(name) +
                              "\n"
                              "Exec=" +
                              ExecValue(program) +
                              "\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n";
    return Files::WriteFileAtomically(path, entry);
}

bool Remove(const std::string& name) {
    std::error_code error;
    const std::filesystem::path path = EntryPath(name);
    std::filesystem::remove(path, error);
    return !std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace AutostartEntry
