#include "client/ui/ProgramFolderFile.h"

#include <system_error>

#include "client/core/RelativePathInside.h"
#include "platform/Files.h"

std::optional<std::filesystem::path> ProgramFolderFile(const std::wstring& programFolder, std::wstring_view relative) {
    const auto inside = RelativePathInside(relative);
    if (!inside || inside->empty()) return std::nullopt;
    std::filesystem::path path = Files::FromWide(programFolder);
    for (const auto& part : *inside) {
        path /= part;
        std::error_code error;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return std::nullopt;
    }
    return path;
}
