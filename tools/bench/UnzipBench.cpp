// CZipFile extracting two archives against "unzip -q" of the same archive into another folder,
// measured in the same run, best of several rounds: about 100 MB in some 2,000 entries, and
// 50,000 small entries, where the cost of reading the archive's directory shows; each into a new
// folder and over the game already there. Over the game, what the new files replaced is left among
// the leftovers for the client to remove in the background once the game counts as downloaded;
// that removal is timed apart, outside the ratio.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

#include "RunCommand.h"
#include "client/core/CZipFile.h"
#include "client/core/StagingFolder.h"
#include "platform/TextCodec.h"
#include "tools/common/CheckedFile.h"
#include "tools/common/ToolCommandLine.h"

namespace {

constexpr int kRounds = 5;

struct ArchiveShape {
    const char* name;
    int entries;
    int folders;
    size_t entryBytes;
};

constexpr ArchiveShape kShapes[] = {
    {"large", 2000, 40, 50 * 1024},
    {"small-entries", 50000, 500, 600},
};

// Files that compress about as game data does: text-like runs mixed with noise.
void WriteSourceTree(const ArchiveShape& shape, const std::filesystem::path& folder) {
    std::uint32_t state = 2026;
    std::string data(shape.entryBytes, '\0');
    for (int i = 0; i < shape.entries; ++i) {
        for (size_t at = 0; at < data.size(); ++at) {
            state = state * 1664525 + 1013904223;
            data[at] = (state >> 28) < 10 ? static_cast<char>(state >> 8)
                                          : static_cast<char>('a' + (state >> 27) % 8);
        }
        std::filesystem::path file =
            folder / ("level" + std::to_string(i % shape.folders)) / ("part" + std::to_string(i) + ".bin");
        std::filesystem::create_directories(file.parent_path());
        CheckedFile::WriteWhole(file, data);
    }
}

struct Times {
    double ours = 1e9;
    double unzip = 1e9;
    double removal = 0;  // of what ours replaced, afterwards
};

bool ExtractWithCZipFile(const std::filesystem::path& archive, const std::filesystem::path& folder) {
    CZipFile zip;
    return zip.Open(TextCodec::Utf8ToWide(archive.string())) &&
           zip.ExtractTo(TextCodec::Utf8ToWide(folder.string()));
}

bool ExtractWithUnzip(const std::filesystem::path& archive, const std::filesystem::path& folder) {
    return RunCommand({"unzip", "-q", "-o", archive.string(), "-d", folder.string()});
}

// The best times of both over several rounds, into new folders or over the game each extracted
// there before the round (its files replaced by the archive's, as a download of a new version does).
std::optional<Times> TimeExtractions(const std::filesystem::path& archive, const std::filesystem::path& work,
                                     bool over) {
    const std::filesystem::path ours = work / "ours", theirs = work / "theirs";
    Times best;
    for (int round = 0; round < kRounds; ++round) {
        std::filesystem::remove_all(ours);
        std::filesystem::remove_all(theirs);
        if (over && !(ExtractWithCZipFile(archive, ours) && ExtractWithUnzip(archive, theirs)))
            return std::nullopt;
        bool ok = false, unzipOk = false;
        auto runOurs = [&] {
            RunCommand({"sync"});
            best.ours = std::min(best.ours, SecondsOf([&] { ok = ExtractWithCZipFile(archive, ours); }));
        };
        auto runUnzip = [&] {
            RunCommand({"sync"});
            best.unzip =
                std::min(best.unzip, SecondsOf([&] { unzipOk = ExtractWithUnzip(archive, theirs); }));
        };
        // Each goes first in every other round, so that neither always meets the other's writes.
        if (round % 2 == 0) {
            runOurs();
            runUnzip();
        } else {
            runUnzip();
            runOurs();
        }
        if (!ok || !unzipOk) return std::nullopt;
        best.removal = std::max(best.removal, SecondsOf([&] { StagingFolder::RemoveLeftovers(work, nullptr); }));
    }
    std::filesystem::remove_all(ours);
    std::filesystem::remove_all(theirs);
    return best;
}

// Returns false when the archive could not be made or an extraction failed.
bool Measure(const ArchiveShape& shape, const std::filesystem::path& work,
             const std::filesystem::path& archives) {
    const std::filesystem::path archive = archives / (std::string(shape.name) + ".zip");
    if (!std::filesystem::exists(archive)) {
        // Made under a name of this run's own and renamed: another run never reads half of it.
        const std::filesystem::path partial =
            archives / (std::string(shape.name) + ".partial-" + std::to_string(getpid()) + ".zip");
        std::filesystem::remove_all(work / "source");
        WriteSourceTree(shape, work / "source");
        std::filesystem::current_path(work / "source");
        const bool zipped = RunCommand({"zip", "-q", "-r", partial.string(), "."});
        std::filesystem::current_path(work);
        std::filesystem::remove_all(work / "source");
        std::error_code error;
        if (zipped) std::filesystem::rename(partial, archive, error);
        if (!zipped || error) {
            std::fprintf(stderr, "zip failed\n");
            return false;
        }
    }
    const double megabytes =
        static_cast<double>(shape.entries) * static_cast<double>(shape.entryBytes) / (1024 * 1024);
    for (const bool over : {false, true}) {
        const std::optional<Times> times = TimeExtractions(archive, work, over);
        if (!times) {
            std::fprintf(stderr, "%s: an extraction failed\n", shape.name);
            return false;
        }
        const char* where = over ? "over the game already there" : "into a new folder";
        std::printf("extraction of %.0f MB in %d entries %s, best of %d: CZipFile %.3f s, unzip -q %.3f s\n",
                    megabytes, shape.entries, where, kRounds, times->ours, times->unzip);
        std::printf("time ratio CZipFile / unzip (%d entries, %s): %.3f (aim: at most 1.0)\n", shape.entries,
                    where, times->ours / times->unzip);
        if (over)
            std::printf("removal of the files CZipFile replaced, afterwards in the background: at most %.3f s\n",
                        times->removal);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const ToolCommandLine commandLine(
        argc, argv, {"WORK_FOLDER [ARCHIVE_FOLDER]"},
        "Extracts an archive of about 100 MB in 2,000 entries and one of 50,000 small entries in\n"
        "WORK_FOLDER with CZipFile and with unzip -q, into a new folder and over the game already\n"
        "there, and prints the best time of each and their ratio. The archives are made in\n"
        "ARCHIVE_FOLDER (by default WORK_FOLDER) when they are not there yet, and kept.");
    commandLine.ExpectPlain(1, 2);
    const std::filesystem::path work = std::filesystem::absolute(commandLine[0]);
    const std::filesystem::path archives = std::filesystem::absolute(commandLine[commandLine.Count() - 1]);
    return commandLine.Run([&] {
        std::filesystem::create_directories(work);
        std::filesystem::create_directories(archives);
        for (const ArchiveShape& shape : kShapes)
            if (!Measure(shape, work, archives)) return 1;
        return 0;
    });
}
