#pragma once

#include <string>

// Downloads one game archive the way the client does: a download control thread with one
// task, its worker reporting to a queue in place of the main window. The program folder is
// "/"-ended and holds "download/" and "game/". True when the worker reported the archive
// complete.
bool DownloadOneGame(const std::string& programFolder, int gameId, const std::string& url);
