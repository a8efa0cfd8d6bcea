#pragma once

#include <string>

// The program folder's "download" folder, as the download manager's panes open it.
namespace DownloadFolder {

// Opens the folder in the desktop's file manager, or tells the user it does not exist.
void Open(const std::wstring& programFolder);

}  // namespace DownloadFolder
