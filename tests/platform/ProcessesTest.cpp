/*
 * Runs real programs through Processes: StartDetached with arguments and a working folder, its
 * refusals, and finding a process by its image path before killing it. Eventually::Holds polls,
 * because a detached child's effects appear some time after the call returns.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include "Eventually.h"
#include "TempFolder.h"
#include "platform/Processes.h"

namespace {

// With sh -c, the word after the script becomes $0, so arg one arriving whole in out.txt shows it
// was passed as a single argument.
TEST(Processes, StartDetachedRunsInTheWorkingFolderWithArguments) {
    TempFolder temp;
    ASSERT_TRUE(Processes::StartDetached(
        "/bin/sh", {"-c", "pwd > out.txt; echo \"$0\" >> out.txt", "arg one"}, temp.Path()));
    ASSERT_TRUE(Eventually::Holds([&] { return temp.Read("out.txt").find("arg one") != std::string::npos; }));
    EXPECT_EQ(temp.Read("out.txt"), temp.Path().string() + "\narg one\n");
}

// A missing file, a file without execute permission and a missing working folder each make
// StartDetached report false.
TEST(Processes, StartDetachedReportsWhatCannotRun) {
    TempFolder temp;
    EXPECT_FALSE(Processes::StartDetached(temp.Path() / "missing", {}, temp.Path()));
    temp.Write("not-executable", "#!/bin/sh\n");
    EXPECT_FALSE(Processes::StartDetached(temp.Path() / "not-executable", {}, temp.Path()));
    EXPECT_FALSE(Processes::StartDetached("/bin/true", {}, temp.Path() / "no-such-folder"));
}

// A copy of sleep gives an image path only this child has, so exactly one match is expected; sleep
// 30 outlives the test unless it is killed.
TEST(Processes, FindByImageAndKill) {
    TempFolder temp;
    // A copy of sleep gives an image path no other process has.
    std::filesystem::copy_file("/bin/sleep", temp.Path() / "game");
    ASSERT_TRUE(Processes::StartDetached(temp.Path() / "game", {"30"}, temp.Path()));
    std::vector<pid_t> found;
    ASSERT_TRUE(
        Eventually::Holds([&] { return !(found = Processes::FindByImage(temp.Path() / "game")).empty(); }));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(Processes::IsRunning(found[0]));
    EXPECT_TRUE(Processes::Kill(found[0]));
    // Polled because the process can still exist for a short time after the kill.
    EXPECT_TRUE(Eventually::Holds([&] { return !Processes::IsRunning(found[0]); }));
    EXPECT_TRUE(Processes::FindByImage(temp.Path() / "game").empty());
}

TEST(Processes, NothingMatchesAnUnusedImage) {
    EXPECT_TRUE(Processes::FindByImage("/no/such/program").empty());
    // Pid 0 counts as no process for both IsRunning and Kill.
    EXPECT_FALSE(Processes::IsRunning(0));
    EXPECT_FALSE(Processes::Kill(0));
}

}  // namespace
