/*
 * Starts programs found on PATH and waits for their exit status, and times a piece of work on the
 * steady clock; the bench tools use both to set the client's code against command-line tools.
 */
#include "RunCommand.h"

#include <chrono>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

bool RunCommand(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    // posix_spawnp takes char* const*, hence the const_cast; the strings in command outlive the
    // call, so the pointers stay valid.
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // False also when the child was ended by a signal or when waitpid fails, not only on a nonzero
    // exit code.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
