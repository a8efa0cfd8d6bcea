// MD5File against md5sum on the same large file. The file was just written, so both read it from
// the page cache; the best of several rounds counts, so the digest work is what is measured.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tools/common/CheckedFile.h"
#include "tools/common/ScratchFolder.h"
#include "tools/common/ToolCommandLine.h"
#include "updater/core/MD5File.h"

namespace {

using Clock = std::chrono::steady_clock;
// Each tool digests the file this many times, and only its fastest round counts.
constexpr int kRounds = 5;

// Keeps the first 32 characters of md5sum's first output line, the hex digest before the file
// name; an empty string when popen fails or nothing is printed, which then fails the comparison in
// Measure.
std::string RunMd5sum(const std::filesystem::path& file) {
    std::string command = "md5sum '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    char line[256] = {};
    std::string digest = fgets(line, sizeof line, pipe) ? std::string(line).substr(0, 32) : std::string();
    pclose(pipe);
    return digest;
}

// The best of several rounds, in seconds.
template <typename Run>
double Best(Run run) {
    // Starting at 1e9 seconds means the first round's time always replaces it.
    double best = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// A file of that many MiB of noise.
void WriteNoise(const std::filesystem::path& path, long megabytes) {
    CheckedFile file(path);
    // A fixed seed gives the same bytes on every run, so runs with the same size digest the same
    // file.
    std::mt19937_64 random(42);
    // 1 << 17 words of 8 bytes are 1048576 bytes, so each pass of the loop below writes exactly
    // one MiB and the file ends up megabytes MiB long.
    std::vector<std::uint64_t> block(1 << 17);
    for (long written = 0; written < megabytes; ++written) {
        for (auto& word : block) word = random();
        file.Write({reinterpret_cast<const char*>(block.data()), block.size() * sizeof block[0]});
    }
    file.Close();
}

int Measure(long megabytes) {
    const ScratchFolder scratch("md5-bench");
    const std::filesystem::path file = scratch.Path() / "noise";
    WriteNoise(file, megabytes);

    // MD5File fills this buffer, which is then read as a null-terminated string into ours.
    char digest[kMd5TextSize];
    std::string ours;
    const double oursSeconds = Best([&] {
        MD5File(file, digest);
        ours = digest;
    });
    std::string theirs;
    const double theirsSeconds = Best([&] { theirs = RunMd5sum(file); });

    // Comparing the two digests ensures both tools did the same work before their speeds are set
    // side by side.
    if (ours != theirs) {
        std::fprintf(stderr, "digests differ: MD5File %s, md5sum %s\n", ours.c_str(), theirs.c_str());
        return 1;
    }
    // MiB per second from the best round: 512 MiB in 0.8 s gives 640 MiB/s.
    const double oursRate = static_cast<double>(megabytes) / oursSeconds;
    const double theirsRate = static_cast<double>(megabytes) / theirsSeconds;
    std::printf("file: %ld MiB, best of %d rounds\n", megabytes, kRounds);
    std::printf("MD5File: %.0f MiB/s\nmd5sum:  %.0f MiB/s\n", oursRate, theirsRate);
    std::printf("throughput ratio MD5File / md5sum: %.2f\n", oursRate / theirsRate);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const ToolCommandLine commandLine(
        argc, argv, {"[MEGABYTES]"},
        "Digests a file of MEGABYTES MiB (default 512) in the temporary folder with MD5File and with\n"
        "md5sum, and prints the throughput of both and their ratio.");
    commandLine.ExpectPlain(0, 1);
    // Without an argument the file is 512 MiB; Number(0, 1) reads the first argument.
    const long megabytes = commandLine.Count() > 0 ? commandLine.Number(0, 1) : 512;
    return commandLine.Run([&] { return Measure(megabytes); });
}
