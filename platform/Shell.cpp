/*
 * Carries out desktop actions for a path: choosing the command that opens it, starting that
 * command detached, moving the path to the trash, and writing or checking .desktop launchers.
 * OpenCommand is the shared decision point. Open runs its command through Processes, and
 * WriteDesktopLauncher quotes the same arguments into an Exec line, so a launcher opens a target
 * the way Open would.
 */
#include "Shell.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <QString>

#include "AtomicFile.h"
#include "DesktopEntryText.h"
#include "Files.h"
#include "Processes.h"

namespace Shell {
namespace {

bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    // A folder can have X_OK set, so the regular-file check keeps folders from counting as
    // programs.
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

// A launcher is a few lines; a larger file is no launcher of ours.
constexpr std::uint64_t kLargestLauncher = 64 * 1024;

bool HasExeExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Lowercasing through unsigned char lets "Setup.EXE" match as well.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".exe";
}

}  // namespace

std::optional<std::filesystem::path> FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // The test start <= size lets an empty last entry be visited. For example, "/bin::/usr/bin"
    // yields "/bin", "" and "/usr/bin", and the empty entry is skipped by end > start rather than
    // searched as the current folder.
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
        if (end > start && IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> OpenCommand(const std::filesystem::path& path) {
    if (HasExeExtension(path)) {
        // A .exe without wine installed falls through to xdg-open rather than failing.
        if (std::optional<std::filesystem::path> wine = FindProgram("wine"))
            return std::vector<std::string>{wine->string(), path.string()};
    } else if (IsExecutableFile(path)) {
        return std::vector<std::string>{path.string()};
    }
    if (std::optional<std::filesystem::path> opener = FindProgram("xdg-open"))
        return std::vector<std::string>{opener->string(), path.string()};
    return std::nullopt;
}

bool Open(const std::filesystem::path& path, const std::filesystem::path& workingFolder) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return false;
    std::optional<std::vector<std::string>> command = OpenCommand(path);
    if (!command) return false;
    // The command's first element is the program; the rest, here just the path, are its arguments.
    std::vector<std::string> arguments(command->begin() + 1, command->end());
    return Processes::StartDetached(command->front(), arguments, workingFolder);
}

bool MoveToTrash(const std::filesystem::path& path) {
    // Qt moves the file into "files" below the current folder when it cannot make the home
    // trash, so the trash must stand before Qt is asked.
    const std::filesystem::path trash =
        std::filesystem::path(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString()) /
        "Trash";
    // An empty data location gives a relative "Trash", which would be made below the current
    // folder.
    if (trash.is_relative()) return false;
    for (const char* part : {"files", "info"}) {
        std::error_code error;
        std::filesystem::create_directories(trash / part, error);
        if (error) return false;
    }
    return QFile::moveToTrash(QString::fromStdString(path.string()));
}

std::filesystem::path DesktopFolder() {
    return std::filesystem::path(
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString());
}

bool WriteDesktopLauncher(const std::filesystem::path& launcher, const std::string& name,
                          const std::filesystem::path& target, const std::filesystem::path& workingFolder) {
    std::optional<std::vector<std::string>> command = OpenCommand(target);
    if (!command) return false;
    std::string exec;
    for (const std::string& argument : *command)
        exec += (exec.empty() ? "" : " ") + DesktopEntryText::QuoteExecArgument(argument);
    const std::string text = std::string(DesktopEntryText::kMainGroup) +
                             "\nType=Application\nName=" + DesktopEntryText::EscapeValue(name) +
                             "\nExec=" + DesktopEntryText::EscapeValue(exec) +
                             "\nPath=" + DesktopEntryText::EscapeValue(workingFolder.string()) +
                             "\nTerminal=false\n";
    AtomicFile file(launcher);
    // Desktops run only launchers marked executable.
    return file.Write(text) && file.CommitNew(0755);
}

bool LaunchesIn(const std::filesystem::path& launcher, const std::filesystem::path& workingFolder) {
    // The read is capped at kLargestLauncher bytes. A match needs Path to equal the folder's
    // string exactly, so "/data/" and "/data" do not match.
    const std::optional<std::string> text = Files::ReadRegularFile(AT_FDCWD, launcher, kLargestLauncher);
    return text && DesktopEntryText::ValueOf(*text, "Path") == workingFolder.string();
}

}  // namespace Shell
