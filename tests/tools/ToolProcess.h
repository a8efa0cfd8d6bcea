#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A program under tools/ as a test starts it: in a folder of the test's own, with its own
// environment, in a process group of its own, its output read through pipes.
struct ToolProcess {
    struct Ended {
        int exitCode = -1;  // -1 when a signal ended it
        int signal = 0;     // the signal that ended it, else 0
        std::string out;
        std::string err;
    };

    std::filesystem::path program = {};
    std::vector<std::string> arguments = {};
    std::filesystem::path workFolder = {};
    // "NAME=value" over this process's own environment, and names taken out of it.
    std::vector<std::string> environment = {};
    std::vector<std::string> unset = {};
    // Every write to a file fails, as on a disk without room: the file-size limit is 0, and the
    // signal that limit sends is ignored, so writes fail with EFBIG (a full disk gives ENOSPC).
    bool noRoom = false;

    // Every program the build makes under tools/, from the list it writes.
    static std::vector<std::filesystem::path> BuiltPrograms();

    // Runs it to its end; nothing when it did not end within the hang guard, and it is then
    // killed with whatever it started.
    std::optional<Ended> Run() const;
};
