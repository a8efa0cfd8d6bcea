// One DownloadTask from the content server on loopback, which fetches, checks and unpacks a game
// archive, against "curl -o" of the same archive followed by "unzip -q" of it, measured in the
// same run, best of several alternating rounds.
#include <cstdio>
#include <filesystem>
#include <string>

#include "DownloadOneGame.h"
#include "RunCommand.h"
#include "tools/common/ToolCommandLine.h"

namespace {

constexpr int kRounds = 5;

int Measure(const std::string& url, const std::string& workFolder) {
    const std::string folder = workFolder + "/";
    std::filesystem::create_directories(folder + "download");
    std::filesystem::create_directories(folder + "game");
    const std::string ours = folder + "download/7.zip";
    const std::string theirs = folder + "curl.zip";
    const std::string theirFolder = folder + "unzip";

    // One untimed fetch, so that the server reads the file from its cache in every round.
    if (!RunCommand({"curl", "-s", "-o", "/dev/null", url})) {
        std::fprintf(stderr, "the server does not answer at %s\n", url.c_str());
        return 1;
    }
    double bestOurs = 1e9, bestCurl = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        std::filesystem::remove(ours);
        std::filesystem::remove_all(folder + "game/7");
        bool ok = true;
        bestOurs = std::min(bestOurs, SecondsOf([&] { ok = DownloadOneGame(folder, 7, url); }));
        std::filesystem::remove(theirs);
        std::filesystem::remove_all(theirFolder);
        bool curlOk = true;
        bestCurl = std::min(bestCurl, SecondsOf([&] {
                                curlOk = RunCommand({"curl", "-s", "-o", theirs, url}) &&
                                         RunCommand({"unzip", "-q", "-o", theirs, "-d", theirFolder});
                            }));
        if (!ok || !curlOk || std::filesystem::file_size(ours) != std::filesystem::file_size(theirs)) {
            std::fprintf(stderr, "round %d: a download of %s into %s failed\n", round, url.c_str(),
                         folder.c_str());
            return 1;
        }
    }
    const double megabytes = static_cast<double>(std::filesystem::file_size(ours)) / (1024 * 1024);
    std::printf(
        "download and unpacking of %.0f MB, best of %d: DownloadTask %.3f s (%.0f MB/s), curl -o and unzip "
        "-q %.3f s "
        "(%.0f MB/s)\n",
        megabytes, kRounds, bestOurs, megabytes / bestOurs, bestCurl, megabytes / bestCurl);
    std::printf("throughput ratio DownloadTask / (curl and unzip): %.3f (aim: at least 0.95)\n",
                bestCurl / bestOurs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const ToolCommandLine commandLine(
        argc, argv, {"URL WORK_FOLDER"},
        "Downloads and unpacks the game archive at URL in WORK_FOLDER with one DownloadTask and\n"
        "with curl -o and unzip -q, and prints the best time of each and their ratio.");
    commandLine.ExpectPlain(2, 2);
    return commandLine.Run([&] { return Measure(commandLine[0], commandLine[1]); });
}
