/*
 * Maps each AutostartAction onto AutostartEntry for the entry kEntryName, using the path of the
 * running executable.
 */
#include "client/ui/SetAutostart.h"

#include <filesystem>
#include <system_error>

#include "platform/AutostartEntry.h"

namespace {

const char* const kEntryName = "Orbelle";

std::filesystem::path RunningExecutable() {
    std::error_code error;
    // With an error_code, a failed read returns an empty path instead of throwing.
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

}  // namespace

bool SetAutostart(int action) {
    const std::filesystem::path executable = RunningExecutable();
    switch (action) {
        // Query and set need the executable path; delete does not, and an unknown action gives
        // false.
        case AUTOSTART_QUERY: return !executable.empty() && AutostartEntry::Names(kEntryName, executable);
        case AUTOSTART_SET: return !executable.empty() && AutostartEntry::Write(kEntryName, executable);
        case AUTOSTART_DELETE: return AutostartEntry::Remove(kEntryName);
        default: return false;
    }
}
