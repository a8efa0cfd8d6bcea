#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

// The process list, ending processes, and starting programs detached from this one.
namespace Processes {

struct ProcessEntry {
    pid_t pid = 0;
    std::filesystem::path image;  // the running executable (target of /proc/PID/exe)
};

// Every process of this user whose executable can be read, this process excluded.
std::vector<ProcessEntry> List();

// The processes whose executable is exactly this file.
std::vector<pid_t> FindByImage(const std::filesystem::path& image);

bool IsRunning(pid_t pid);

// Ends the process at once (SIGKILL). False when it could not be signalled.
bool Kill(pid_t pid);

// Starts the program in its own session with the given working folder, without waiting for it
// and leaving no zombie behind. False when it could not be executed.
bool StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workingFolder);

}  // namespace Processes
