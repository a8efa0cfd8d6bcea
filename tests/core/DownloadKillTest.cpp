// A download whose process is killed at random moments resumes, run after run, to the
// server's archive byte for byte; the archive on disk is a prefix of it at every moment.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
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

// The child's exit code once it has ended within the time; nothing while it still runs.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < until);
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

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(1, 250);
    int kills = 0;
    std::optional<int> exit;
    for (int run = 0; run < 60 && exit != 0; ++run) {
        pid_t pid = Spawn({helper, programFolder, "7", server.Url("download/0/7.zip")});
        ASSERT_GT(pid, 0);
        exit = WaitForExit(pid, std::chrono::milliseconds(moment(random)));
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
