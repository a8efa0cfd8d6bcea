// How long a change of game state holds the UI thread with a large catalogue: the running
// client's saver (GameStateSaver::Watch, the writer works on its own thread) against the
// exit save on the UI thread (XmlData::SaveGameStates), which is what writing each change
// at once would cost. Also the time from the change until both files are written, and the
// cost of a watch that finds nothing. Medians of 21 rounds. With a catalogue file, the memory
// the saver's first save leaves resident, in a process that has read the catalogue as the
// loader reads it at start, against what it held before.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "ResidentMemory.h"
#include "client/core/GameListFiles.h"
#include "client/core/GameStateSaver.h"
#include "client/core/XmlData.h"
#include "platform/TextCodec.h"
#include "tools/common/ReadableFile.h"
#include "tools/common/ScratchFolder.h"
#include "tools/common/ToolCommandLine.h"

namespace {

using Clock = std::chrono::steady_clock;
// An odd count, so each median below is a single middle sample: index 10 of 21.
constexpr int kRounds = 21;

double Milliseconds(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts a copy and takes the middle element; callers always pass kRounds samples.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Games with ids 1 to count, keyed by the id as text, with text fields of fixed lengths so each
// entry has a realistic size; every 50th game is marked downloaded with a date, so 10000 games
// give 200 such entries.
GameMap Catalogue(int count) {
    GameMap games;
    for (int id = 1; id <= count; ++id) {
        GameInfo game;
        game.id = std::to_string(id);
        game.name = "game " + game.id;
        game.cominfo0 = "web";
        game.sizetext = "20k";
        game.intro = std::string(60, 'i');
        game.detailintro = std::string(300, 'd');
        game.playskill = std::string(120, 'p');
        game.icopic = "ico/" + game.id + ".jpg";
        game.piclist = {"pic/" + game.id + "_1.jpg", "pic/" + game.id + "_2.jpg"};
        if (id % 50 == 0) {
            game.state = GS_DOWNLOADED;
            game.dawndate = "2024-12-31 23:59:59";
        }
        games[game.id] = std::move(game);
    }
    return games;
}

// The trailing slash is kept because callers append file names straight on, as in programFolder +
// L"gamelist.xml".
std::wstring ProgramFolderOf(const std::filesystem::path& folder) {
    return TextCodec::Utf8ToWide(folder.string() + "/");
}

// Whether the saver wrote every change it was handed; says so when it did not.
bool AllWritten(const GameStateSaver& saver, int changes, const std::filesystem::path& folder) {
    // WriteCount must equal the number of changes exactly; fewer means a change was not saved.
    if (saver.WriteCount() == changes) return true;
    std::fprintf(stderr, "%d of %d saves written in %s\n", saver.WriteCount(), changes, folder.c_str());
    return false;
}

double Megabytes(long kilobytes) {
    return kilobytes / 1024.0;
}

// Loads a copy of the given catalogue the way the client does at start, then reads the resident
// size before the saver's first save, after it, and after ten more; returns 1 on an empty
// catalogue or a missing write.
int ResidentAfterSaves(const std::filesystem::path& list) {
    constexpr int kLaterSaves = 10;
    ExpectReadableFile(list);
    const ScratchFolder scratch("state-bench");
    std::filesystem::copy_file(list, scratch.Path() / "gamelist.xml");
    const std::wstring programFolder = ProgramFolderOf(scratch.Path());
    GameMap table;
    XmlData(programFolder).LoadGameList(L"gamelist.xml", table, WindowHandle());
    // An empty table would leave the saver nothing to save, so the memory figures would mean
    // nothing.
    if (table.empty()) {
        std::fprintf(stderr, "no games in %s\n", list.c_str());
        return 1;
    }
    // The loader gives back what reading left free before the main window is built.
    malloc_trim(0);
    // Read after malloc_trim, so the before figure excludes what reading the catalogue freed but
    // did not return.
    const long before = ResidentKilobytes(getpid());
    long afterFirst = 0;
    long afterLater = 0;
    {
        GameStateSaver saver(programFolder);
        // This first Watch only hands over the loaded table; the write check below expects one
        // write per pass of the loop, kLaterSaves + 1 in all.
        saver.Watch(table);
        for (int save = 0; save <= kLaterSaves; ++save) {
            GameInfo& game = table.begin()->second;
            // Toggling between GS_PAUSED and GS_NONE makes every Watch see a change, whatever
            // state the first game had.
            game.state = game.state == GS_PAUSED ? GS_NONE : GS_PAUSED;
            saver.Watch(table);
            // The first pass reads memory after Flush, so afterFirst covers the first save itself.
            saver.Flush();
            if (save == 0) afterFirst = ResidentKilobytes(getpid());
        }
        afterLater = ResidentKilobytes(getpid());
        // Returning here still destroys the saver, since it leaves the block.
        if (!AllWritten(saver, kLaterSaves + 1, scratch.Path())) return 1;
    }
    std::printf("catalogue: %zu games, %.1f MB\n", table.size(),
                std::filesystem::file_size(list) / (1024.0 * 1024.0));
    std::printf("resident before the first save: %.1f MB\n", Megabytes(before));
    std::printf("resident after the first save: %.1f MB\n", Megabytes(afterFirst));
    std::printf("resident after %d more saves: %.1f MB\n", kLaterSaves, Megabytes(afterLater));
    // A ratio of 1.100 means the first save left the process 10% larger than before it.
    std::printf("ratio (after the first save / before it): %.3f\n", static_cast<double>(afterFirst) / before);
    return 0;
}

// Writes a synthetic catalogue, times Watch on the UI thread, the time until Flush returns and an
// idle Watch for each of kRounds changes, then the exit save the same number of times, and prints
// the medians.
int TimeChanges(int count) {
    const ScratchFolder scratch("state-bench");
    const std::wstring programFolder = ProgramFolderOf(scratch.Path());
    GameMap table = Catalogue(count);
    // The catalogue file has to exist first, since both the saver and the exit save update
    // gamelist.xml in the folder.
    if (!SaveGameList(table, programFolder + L"gamelist.xml")) {
        std::fprintf(stderr, "cannot write the catalogue in %s\n", scratch.Path().c_str());
        return 1;
    }

    std::vector<double> exitSave, watch, onDisk, idle;
    {
        GameStateSaver saver(programFolder);
        saver.Watch(table);
        for (int round = 0; round < kRounds; ++round) {
            // * and % bind before +, so the game is 1 + (round * 37) % count: round 0 takes game 1
            // and round 2 game 75; the id always stays between 1 and count.
            GameInfo& game = table[std::to_string(1 + round * 37 % count)];
            game.state = game.state == GS_PAUSED ? GS_NONE : GS_PAUSED;
            // One start serves two samples: Watch alone is the UI-thread cost, and Watch plus
            // Flush is the time until the change is on disk.
            auto start = Clock::now();
            saver.Watch(table);
            watch.push_back(Milliseconds(start));
            saver.Flush();
            onDisk.push_back(Milliseconds(start));
            // The second Watch follows with no new change, giving the cost of a watch that finds
            // nothing.
            start = Clock::now();
            saver.Watch(table);
            idle.push_back(Milliseconds(start));
        }
        // The saver is destroyed when this block ends, before the exit saves below run in the same
        // folder.
        if (!AllWritten(saver, kRounds, scratch.Path())) return 1;
    }
    // The exit save writes the whole table each time, as the client does at exit, from the same
    // final table.
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        const bool saved = XmlData(programFolder).SaveGameStates(L"gamelist.xml", table);
        exitSave.push_back(Milliseconds(start));
        if (!saved) {
            std::fprintf(stderr, "the exit save could not write %s\n", scratch.Path().c_str());
            return 1;
        }
    }

    const double saverMs = Median(watch);
    const double exitMs = Median(exitSave);
    std::printf("games: %d\n", count);
    std::printf("UI thread per change, saver: %.3f ms\n", saverMs);
    std::printf("UI thread per change, exit save: %.3f ms\n", exitMs);
    // Below 1 means the saver holds the UI thread for less time than a save of each change at once
    // would.
    std::printf("ratio (saver / exit save): %.4f\n", saverMs / exitMs);
    std::printf("change to files written: %.3f ms (plus the watch interval, 250 ms at most)\n",
                Median(onDisk));
    std::printf("UI thread per watch without a change: %.3f ms\n", Median(idle));
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const ToolCommandLine commandLine(
        argc, argv, {"[GAMES]", "memory GAMELIST"},
        "Times how long a change of game state holds the UI thread with a catalogue of GAMES games\n"
        "(default 10000), the running client's saver against the exit save, in a folder under the\n"
        "temporary folder. With memory, prints the memory the saver's first save of the catalogue\n"
        "GAMELIST leaves resident, against what the process held after reading it.");
    commandLine.ExpectPlain(0, 2);
    // memory takes the catalogue file as a second argument; any other first argument is the game
    // count.
    if (commandLine.Count() > 0 && commandLine[0] == "memory") {
        if (commandLine.Count() != 2) commandLine.Wrong("memory needs a GAMELIST");
        return commandLine.Run([&] { return ResidentAfterSaves(commandLine[1]); });
    }
    // The timing mode takes at most the game count.
    if (commandLine.Count() > 1) commandLine.Wrong("too many arguments");
    // Without an argument the catalogue has 10000 games.
    const int count = commandLine.Count() > 0 ? commandLine.Number(0, 1) : 10000;
    return commandLine.Run([&] { return TimeChanges(count); });
}
