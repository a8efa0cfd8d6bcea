/*
 * Reads the VmRSS figure from the process's /proc status file and returns it, or 0 when the file
 * or that line cannot be found.
 */
#include "ResidentMemory.h"

#include <cstdlib>
#include <fstream>
#include <string>

long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return 0;
}
