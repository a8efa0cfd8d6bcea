/*
 * Forks a child that takes a private mount namespace, mounts a tmpfs over the folder, runs the
 * work and exits with its result; the parent waits and returns that exit code.
 */
#include "SmallDisk.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exit code that reports a failed unshare or mount, so a work result of 126 would read as no
// namespace.
constexpr int kNoNamespace = 126;

}  // namespace

std::optional<int> RunOnSmallDisk(const std::filesystem::path& folder, const char* options,
                                  const std::function<int()>& work) {
    std::filesystem::create_directories(folder);
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        // Mounts made in the child's namespace never reach the test's: they go when it ends.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("orbelle-small-disk", folder.c_str(), "tmpfs", 0, options) != 0)
            _exit(kNoNamespace);
        _exit(work());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == kNoNamespace)
        return std::nullopt;
    return WEXITSTATUS(status);
}
