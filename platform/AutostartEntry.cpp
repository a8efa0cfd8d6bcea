/*
 * Manages a per-user autostart desktop entry: the path comes from the XDG or HOME variables,
 * writing builds the entry text and replaces the file atomically, and checking reads the Exec
 * value back unescaped and compares it with the two forms a program path may take.
 */
#include "AutostartEntry.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "DesktopEntryText.h"
#include "Files.h"

namespace AutostartEntry {

std::filesystem::path EntryPath(const std::string& name) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path folder;
    // A relative XDG_CONFIG_HOME is ignored; with HOME unset too, the folder becomes the relative
    // path .config.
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
    const std::optional<std::string> exec = DesktopEntryText::ValueOf(*file, "Exec");
    // ValueOf has already undone the desktop string escaping, so the quoted form is compared
    // without that layer.
    return exec &&
           (*exec == program.string() || *exec == DesktopEntryText::QuoteExecArgument(program.string()));
}

bool Write(const std::string& name, const std::filesystem::path& program) {
    const std::filesystem::path path = EntryPath(name);
    std::error_code error;
    // A failure here is left to show up as a failed write.
    std::filesystem::create_directories(path.parent_path(), error);
    const std::string entry = std::string(DesktopEntryText::kMainGroup) +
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
    // symlink_status counts a dangling link as still present; an entry that was already missing
    // gives true.
    return !std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace AutostartEntry
