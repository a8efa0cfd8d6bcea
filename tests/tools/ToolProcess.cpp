/*
 * Runs a tool program as a test would: a forked child gets the composed environment, its own
 * process group, an optional zero file-size limit and pipes for standard output and error. The
 * parent drains both pipes until they close, then polls for the child's end, all within the hang
 * guard. If either step runs out of time, the whole group is killed and reaped, and nothing is
 * returned. BuiltPrograms reads one path per non-empty line of the build's list file.
 */
#include "ToolProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EnvironmentWith.h"
#include "Eventually.h"

namespace {

using Clock = std::chrono::steady_clock;

bool NameIn(const std::string& variable, const std::vector<std::string>& names) {
    // The name is the text before the first '='; without one, npos makes substr take the whole
    // string, e.g. "HOME=/x" gives "HOME".
    const std::string name = variable.substr(0, variable.find('='));
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Reads both pipes until the other ends have closed them, within the hang guard, and closes them;
// false when the guard ran out.
bool ReadUntilClosed(int outFd, int errFd, std::string& out, std::string& err) {
    // One deadline covers both pipes together, not each read.
    const Clock::time_point deadline = Clock::now() + Eventually::kHangGuard;
    pollfd fds[] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* texts[] = {&out, &err};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        // A failed poll, for example one cut short by a signal, is retried until the deadline.
        if (poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
            } else {
                // A read of 0 (the other end closed) or an error ends that pipe; its fd becomes
                // -1, which poll skips and the loop test counts as closed.
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    // Any pipe still open here ran past the deadline and is closed before returning false.
    const bool closed = fds[0].fd < 0 && fds[1].fd < 0;
    for (const pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    return closed;
}

}  // namespace

std::vector<std::filesystem::path> ToolProcess::BuiltPrograms() {
    std::vector<std::filesystem::path> programs;
    std::ifstream list(ORBELLE_TOOL_PROGRAMS);
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) programs.emplace_back(line);
    return programs;
}

std::optional<ToolProcess::Ended> ToolProcess::Run() const {
    std::vector<std::string> variables;
    for (std::string& variable : EnvironmentWith(environment))
        if (!NameIn(variable, unset)) variables.push_back(std::move(variable));
    std::vector<char*> envp;
    // envp and argv point into these local strings, which must stay alive until execve in the
    // child.
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    std::vector<std::string> line = arguments;
    std::vector<char*> argv = {path.data()};
    for (std::string& argument : line) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string work = workFolder.string();

    int out[2], err[2];
    // The read ends close at exec; dup2 copies the write ends onto 1 and 2 without the
    // close-on-exec flag.
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return std::nullopt;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);  // a group of its own, so that what it started ends with it
        if (noRoom) {
            const rlimit none{0, 0};
            signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(126);
        }
        if (dup2(out[1], STDOUT_FILENO) < 0 || dup2(err[1], STDERR_FILENO) < 0 || chdir(work.c_str()) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent drops its write ends, or the reads would never see the pipes close.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return std::nullopt;
    }
    Ended ended;
    int status = 0;
    if (!ReadUntilClosed(out[0], err[0], ended.out, ended.err) ||
        !Eventually::Holds([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
        // A negative pid sends the signal to the child's whole process group.
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        return std::nullopt;
    }
    ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return ended;
}
