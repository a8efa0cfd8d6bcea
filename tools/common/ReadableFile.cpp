/*
 * Opens the path read-only and non-blocking only to fstat it, so a FIFO without a writer returns
 * at once. A directory opens fine, so it is refused afterwards as is_a_directory; any other
 * non-regular file is refused as not regular.
 */
#include "tools/common/ReadableFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void ExpectReadableFile(const std::filesystem::path& path) {
    const char* what = "cannot read";
    std::error_code error;
    struct stat status {};
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &status) != 0) {
        error = std::error_code(errno, std::generic_category());
    } else if (S_ISDIR(status.st_mode)) {
        error = std::make_error_code(std::errc::is_a_directory);
    } else if (!S_ISREG(status.st_mode)) {
        what = "not a regular file";
        error = std::make_error_code(std::errc::invalid_argument);
    }
    if (fd >= 0) close(fd);
    if (error) throw std::filesystem::filesystem_error(what, path, error);
}
