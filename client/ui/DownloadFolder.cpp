/*
 * Opens the program folder's download folder through the shell, or shows a message box when the
 * folder is not there.
 */
#include "client/ui/DownloadFolder.h"

#include <system_error>

#include "client/ui/MsgBoxQueue.h"
#include "platform/Files.h"
#include "platform/Shell.h"

namespace DownloadFolder {

void Open(const std::wstring& programFolder) {
    const std::filesystem::path folder = Files::FromWide(programFolder + L"download");
    // Because an error code is passed, a failed check counts as absent instead of throwing.
    std::error_code error;
    if (std::filesystem::exists(folder, error))
        Shell::Open(folder, folder);
    else
        MsgBoxQueue::Run(L"Orbelle", L"路径不存在！", false, nullptr);
}

}  // namespace DownloadFolder
