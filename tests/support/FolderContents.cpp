/*
 * Walks a folder tree and maps each entry's path, relative to the folder, to its bytes or a
 * bracketed label, so a test can compare whole trees as maps.
 */
#include "FolderContents.h"

#include <fstream>
#include <iterator>
#include <system_error>

std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> contents;
    // Errors go into this code instead of being thrown: a missing or unreadable folder leaves the
    // iterator at its end at once, which gives an empty map.
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        const std::string name = std::filesystem::relative(entry->path(), folder).string();
        // symlink_status reports a link as a link rather than as its target, and the walk does not
        // descend into linked folders.
        const std::filesystem::file_status status = entry->symlink_status();
        if (std::filesystem::is_symlink(status)) {
            contents[name] = "(link to " + std::filesystem::read_symlink(entry->path(), error).string() + ")";
        } else if (std::filesystem::is_directory(status)) {
            contents[name] = "(folder)";
        } else if (std::filesystem::is_regular_file(status)) {
            std::ifstream in(entry->path(), std::ios::binary);
            contents[name].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else {
            contents[name] = "(other)";
        }
    }
    return contents;
}
