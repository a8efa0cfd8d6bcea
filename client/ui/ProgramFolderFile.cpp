/*
 * Joins a catalogue's relative path onto the program folder, refusing it when RelativePathInside
 * rejects it, when it is empty, or when it crosses a link.
 */
#include "client/ui/ProgramFolderFile.h"

#include "client/core/RelativePathInside.h"
#include "platform/Files.h"

std::optional<std::filesystem::path> ProgramFolderFile(const std::wstring& programFolder, std::wstring_view relative) {
    const auto inside = RelativePathInside(relative);
    const std::filesystem::path folder = Files::FromWide(programFolder);
    if (!inside || inside->empty() || PassesThroughLink(folder, *inside)) return std::nullopt;
    return folder / *inside;
}
