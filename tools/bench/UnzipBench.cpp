// CZipFile extracting an archive of about 100 MB in some 2,000 entries against "unzip -q" of
// the same archive into another folder, measured in the same run, best of several rounds.
//   orbelle_bench_unzip WORK_FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "RunCommand.h"
#include "client/core/CZipFile.h"
#include "platform/TextCodec.h"

namespace {

constexpr int kRounds = 3;
constexpr int kEntries = 2000;
constexpr size_t kEntryBytes = 50 * 1024;

// Files that compress about as game data does: text-like runs mixed with noise.
void WriteSourceTree(const std::filesystem::path& folder) {
    std::uint32_t state = 2026;
    std::string data(kEntryBytes, '\0');
    for (int i = 0; i < kEntries; ++i) {
        for (size_t at = 0; at < data.size(); ++at) {
            state = state * 1664525 + 1013904223;
            data[at] = (state >> 28) < 10 ? static_cast<char>(state >> 8) : static_cast<char>('a' + (state >> 27) % 8);
        }
        std::filesystem::path file = folder / ("level" + std::to_string(i % 40)) / ("part" + std::to_string(i) + ".bin");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORK_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path work = std::filesystem::absolute(argv[1]);
    const std::filesystem::path archive = work / "bench.zip";
    if (!std::filesystem::exists(archive)) {
        std::filesystem::remove_all(work / "source");
        WriteSourceTree(work / "source");
        std::filesystem::current_path(work / "source");
        if (!RunCommand({"zip", "-q", "-r", archive.string(), "."})) {
            std::fprintf(stderr, "zip failed\n");
            return 1;
        }
    }
    const std::filesystem::path ours = work / "ours", theirs = work / "theirs";
    double bestOurs = 1e9, bestUnzip = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        std::filesystem::remove_all(ours);
        std::filesystem::remove_all(theirs);
        RunCommand({"sync"});
        bool ok = false;
        bestOurs = std::min(bestOurs, SecondsOf([&] {
            CZipFile zip;
            ok = zip.Open(TextCodec::Utf8ToWide(archive.string())) &&
                 zip.ExtractTo(TextCodec::Utf8ToWide(ours.string()));
        }));
        RunCommand({"sync"});
        bool unzipOk = false;
        bestUnzip = std::min(bestUnzip, SecondsOf([&] {
            unzipOk = RunCommand({"unzip", "-q", "-o", archive.string(), "-d", theirs.string()});
        }));
        if (!ok || !unzipOk) {
            std::fprintf(stderr, "round %d: an extraction failed\n", round);
            return 1;
        }
    }
    const double megabytes = static_cast<double>(kEntries * kEntryBytes) / (1024 * 1024);
    std::printf("extraction of %.0f MB in %d entries, best of %d: CZipFile %.3f s, unzip -q %.3f s\n", megabytes,
                kEntries, kRounds, bestOurs, bestUnzip);
    std::printf("time ratio CZipFile / unzip: %.3f (aim: at most 1.0)\n", bestOurs / bestUnzip);
    return 0;
}
