// A download whose process is killed at random moments of its progress resumes, run after run,
// to the server's archive byte for byte; the archive on disk is a prefix of it at every moment.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <system_error>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "DownloadFixture.h"
#include "ScriptedHttpServer.h"
#include "TempFolder.h"

namespace {

pid_t Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The child's exit code once it has ended; nothing while it still runs.
std::optional<int> ExitOf(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::uintmax_t SizeOf(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// Waits until the child has ended or the condition holds; the child's exit code when it ended.
// The deadline only guards against a hang.
std::optional<int> WaitForExitOr(pid_t pid, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::optional<int> exit = ExitOf(pid)) return exit;
        if (condition()) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the download neither ended nor went on";
    return std::nullopt;
}

TEST(DownloadKill, KilledDownloadsResumeToTheServersArchive) {
    const std::string archive = DownloadFixture::GameArchive(600000);
    ScriptedHttpServer server([&](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, archive);
        reply.bytesPerSecond = 400000;
        return reply;
    });
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "download");
    std::filesystem::create_directories(folder.Path() / "game");
    const std::string helper =
        std::string(std::getenv("ORBELLE_BINARY_DIR")) + "/tests/orbelle_download_once";
    const std::string programFolder = folder.Path().string() + "/";
    const std::filesystem::path keptPath = folder.Path() / "download" / "7.zip";

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Each run but the last is killed once the archive on disk has grown by a random part of up
    // to a quarter of what is missing, whatever time that takes; the last one is left to complete.
    constexpr int kKilledRuns = 20;
    int kills = 0;
    std::optional<int> exit;
    for (int run = 0; run <= kKilledRuns && exit != 0; ++run) {
        const std::uintmax_t before = SizeOf(keptPath);
        const std::uintmax_t missing = archive.size() - std::min<std::uintmax_t>(before, archive.size());
        const std::uintmax_t target = before + 1 + (missing > 4 ? random() % (missing / 4) : 0);
        pid_t pid = Spawn({helper, programFolder, "7", server.Url("download/0/7.zip")});
        ASSERT_GT(pid, 0);
        if (run < kKilledRuns)
            exit = WaitForExitOr(pid, [&] { return SizeOf(keptPath) >= target; });
        else
            exit = WaitForExitOr(pid, [] { return false; });
        if (!exit) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            ++kills;
        }
        std::string kept = folder.Read("download/7.zip");
        ASSERT_LE(kept.size(), archive.size());
        ASSERT_TRUE(kept == archive.substr(0, kept.size())) << "run " << run << ": not a prefix";
    }
    ASSERT_EQ(exit, 0);
    std::printf("%d runs were killed before one completed\n", kills);
    EXPECT_GT(kills, 0);
    EXPECT_TRUE(folder.Read("download/7.zip") == archive);
}

}  // namespace
