#pragma once

#include <string>

// Where a game's archive is kept and where it is fetched from.

// The program folder (GBK, "/"-separated), "download/", the id and ".zip".
std::string GameArchivePath(const std::wstring& programFolder, int gameId);
// The content server's address, "download/", the id divided by 1000, "/", the id and ".zip".
std::string GameArchiveUrl(int gameId);
