/*
 * Makes a unique folder with mkdtemp under TMPDIR, or /tmp when TMPDIR is unset or empty, and
 * removes it recursively in the destructor.
 */
#include "tools/common/ScratchFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace {

std::filesystem::path TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

}  // namespace

ScratchFolder::ScratchFolder(std::string_view name) {
    const std::filesystem::path temporary = TemporaryFolder();
    std::string pattern = (temporary / ("orbelle-" + std::string(name) + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place in the string's buffer; on failure errno says why.
    if (!mkdtemp(pattern.data()))
        throw std::filesystem::filesystem_error("cannot make a scratch folder in the temporary folder",
                                                temporary, std::error_code(errno, std::generic_category()));
    m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
    std::filesystem::remove_all(m_path, error);
}
