// Throughput of HttpText::DownloadFile against "curl -o" for one file on the content server.
// Each round fetches the file afresh with both, each going first in every other round, so that
// neither always meets a server and caches the other has warmed; the medians are compared.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "net/HttpText.h"
#include "tools/common/ToolCommandLine.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes the values by copy so that sorting leaves the caller's vector alone; for an even count it
// takes the upper middle, so four times sorted give the third. It expects at least one value.
double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Returns the process exit code: 1 as soon as a fetch fails or the two copies differ in size,
// otherwise 0 after printing the rates.
int Measure(const std::string& url, const std::filesystem::path& folder, int rounds) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path ours = folder / "ours.zip";
    const std::filesystem::path theirs = folder / "curl.zip";
    // Both the target path and the URL are put in single quotes for the shell that std::system
    // runs.
    const std::string curl = "curl --silent --show-error --fail -o '" + theirs.string() + "' '" + url + "'";

    std::vector<double> ourTimes, curlTimes;
    std::uintmax_t size = 0;
    auto runOurs = [&] {
        // Each round removes the earlier round's download and its "ours.txt" companion first, so
        // DownloadFile starts from nothing rather than finding a finished file.
        std::filesystem::remove(ours);
        std::filesystem::remove(folder / "ours.txt");
        const Clock::time_point start = Clock::now();
        const int result = HttpText().DownloadFile(ours.string(), url);
        // The time is recorded before the result is checked, so a failed fetch still adds a
        // sample, though Measure then stops.
        ourTimes.push_back(Seconds(start));
        if (result != 0)
            std::fprintf(stderr, "DownloadFile of %s into %s failed\n", url.c_str(), ours.c_str());
        return result == 0;
    };
    auto runCurl = [&] {
        std::filesystem::remove(theirs);
        const Clock::time_point start = Clock::now();
        const bool fetched = std::system(curl.c_str()) == 0;
        curlTimes.push_back(Seconds(start));
        if (!fetched) std::fprintf(stderr, "curl failed for %s\n", url.c_str());
        return fetched;
    };
    for (int round = 0; round < rounds; ++round) {
        // Even rounds run HttpText first and odd rounds curl first; && skips the second fetch when
        // the first fails.
        const bool fetched = round % 2 == 0 ? runOurs() && runCurl() : runCurl() && runOurs();
        if (!fetched) return 1;
        // The size is checked every round, but only the last round's size feeds the rates below.
        size = std::filesystem::file_size(ours);
        if (size != std::filesystem::file_size(theirs)) {
            std::fprintf(stderr, "the two copies differ in size\n");
            return 1;
        }
    }
    // Bytes become MB by dividing by 1 << 20, so 52428800 bytes are 50.0 MB; each rate is that
    // size over the median seconds.
    const double megabytes = static_cast<double>(size) / (1 << 20);
    const double ourRate = megabytes / Median(ourTimes);
    const double curlRate = megabytes / Median(curlTimes);
    std::printf("file: %s (%.1f MB), %d rounds, medians\n", url.c_str(), megabytes, rounds);
    std::printf("HttpText::DownloadFile: %8.1f MB/s\n", ourRate);
    std::printf("curl -o:                %8.1f MB/s\n", curlRate);
    // Above 1 means HttpText::DownloadFile moved the file faster than curl.
    std::printf("throughput ratio (HttpText / curl): %.3f\n", ourRate / curlRate);
    std::filesystem::remove(ours);
    std::filesystem::remove(folder / "ours.txt");
    std::filesystem::remove(theirs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const ToolCommandLine commandLine(
        argc, argv, {"URL FOLDER [ROUNDS]"},
        "Downloads URL into FOLDER with HttpText::DownloadFile and with curl -o, ROUNDS times\n"
        "each (default 5), and prints the throughput of both and their ratio.");
    commandLine.ExpectPlain(2, 3);
    // A third argument sets the rounds, read with Number(2, 1); without it five rounds are run.
    const int rounds = commandLine.Count() > 2 ? commandLine.Number(2, 1) : 5;
    return commandLine.Run([&] { return Measure(commandLine[0], commandLine[1], rounds); });
}
