/*
 * Works from /proc and POSIX calls. List reads the exe link of each numeric /proc entry, and
 * FindByImage compares those links with the canonical path. IsRunning uses a signal probe and the
 * state letter in stat. StartDetached double-forks and learns through a close-on-exec pipe whether
 * exec succeeded.
 */
#include "Processes.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Processes {

std::vector<ProcessEntry> List() {
    std::vector<ProcessEntry> entries;
    std::error_code error;
    const pid_t self = getpid();
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit names are process folders.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::atoi(name.c_str()));
        if (pid == self) continue;
        std::error_code linkError;
        // Processes whose link cannot be read are left out.
        std::filesystem::path image = std::filesystem::read_symlink(entry.path() / "exe", linkError);
        if (!linkError) entries.push_back({pid, image});
    }
    return entries;
}

std::vector<pid_t> FindByImage(const std::filesystem::path& image) {
    std::error_code error;
    // Symlinks are resolved so the path can be compared exactly with the kernel's resolved exe
    // link.
    std::filesystem::path wanted = std::filesystem::weakly_canonical(image, error);
    std::vector<pid_t> found;
    for (const ProcessEntry& entry : List())
        if (entry.image == wanted) found.push_back(entry.pid);
    return found;
}

bool IsRunning(pid_t pid) {
    // Signal 0 only checks that the process exists and may be signalled.
    if (pid <= 0 || kill(pid, 0) != 0) return false;
    // A zombie has ended; only its parent's wait is missing.
    auto status = std::filesystem::path("/proc") / std::to_string(pid) / "stat";
    FILE* file = fopen(status.c_str(), "r");
    if (!file) return false;
    char state = 0;
    // Skips the pid and the name in parentheses and reads the state letter: Z is a zombie and X is
    // dead.
    int scanned = fscanf(file, "%*d (%*[^)]) %c", &state);
    fclose(file);
    return scanned == 1 && state != 'Z' && state != 'X';
}

bool Kill(pid_t pid) { return pid > 0 && kill(pid, SIGKILL) == 0; }

bool StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workingFolder) {
    int report[2];
    // Close-on-exec means a successful exec closes the write end, so the parent's read sees end of
    // file.
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    std::vector<std::string> args;
    args.push_back(program.string());
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into args, which stay alive through exec.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // The intermediate child starts the program and leaves at once, so the program is
        // adopted by init and never becomes our zombie.
        if (fork() == 0) {
            setsid();
            int error = 0;
            if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) error = errno;
            if (!error) {
                execv(args[0].c_str(), argv.data());
                error = errno;
            }
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    // Reaps the intermediate child, which exits at once, and retries when a signal interrupts the
    // wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A failed chdir or exec writes its errno here, so the read returns bytes and the result is
    // false.
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    // Nothing read: exec succeeded and closed the pipe.
    return n == 0;
}

}  // namespace Processes
