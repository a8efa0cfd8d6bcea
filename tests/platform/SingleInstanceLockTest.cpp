/*
 * Checks SingleInstanceLock, one lock per name. A second holder of the same name gets
 * HeldByAnother until the first releases it, and other names do not interfere. In the second test
 * a forked child opens the file RuntimeFolder::FileFor gives and holds an flock on it. The lock
 * must count as held while the child lives and be free once the child is dead.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/RuntimeFolder.h"
#include "platform/SingleInstanceLock.h"

namespace {

using Result = SingleInstanceLock::Result;

// ctest runs these tests side by side in one runtime folder: each has its own names.
std::wstring Name(const wchar_t* base) {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return base + std::wstring(L"-") + std::wstring(test.begin(), test.end());
}

TEST(SingleInstanceLock, OneHolderPerName) {
    SingleInstanceLock first(Name(L"Orbelle"));
    SingleInstanceLock second(Name(L"Orbelle"));
    SingleInstanceLock other(Name(L"Novalift"));
    EXPECT_EQ(first.Acquire(), Result::Acquired);
    EXPECT_EQ(second.Acquire(), Result::HeldByAnother);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(other.Acquire(), Result::Acquired);
    // After Release, the object that failed earlier can acquire the same name.
    first.Release();
    EXPECT_EQ(second.Acquire(), Result::Acquired);
}

TEST(SingleInstanceLock, ALockLeftByADeadHolderIsTaken) {
    std::string path = RuntimeFolder::FileFor(Name(L"Orbelle"), ".lock").string();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child locks the file, reports through the pipe and sleeps until killed. The parent reads
    // the one byte first, so it never checks before the child holds the lock.
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Only async-signal-safe calls after fork.
        int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
        char ok = (fd >= 0 && flock(fd, LOCK_EX) == 0) ? 1 : 0;
        (void)!write(ready[1], &ok, 1);
        for (;;) pause();
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, 1);

    SingleInstanceLock lock(Name(L"Orbelle"));
    EXPECT_EQ(lock.Acquire(), Result::HeldByAnother);
    // Killing and reaping the child closes its descriptor, which frees its flock lock.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(lock.Acquire(), Result::Acquired);
}

}  // namespace
