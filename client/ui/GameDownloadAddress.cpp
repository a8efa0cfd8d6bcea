#include "client/ui/GameDownloadAddress.h"

#include <algorithm>

#include "client/core/ContentServer.h"
#include "platform/TextEncoding.h"

std::string GameArchivePath(const std::wstring& programFolder, int gameId) {
    // The separators are turned on the wide text, so no GBK trail byte is taken for one.
    std::wstring folder = programFolder;
    std::replace(folder.begin(), folder.end(), L'\\', L'/');
    return WideToLocal(folder) + "download/" + std::to_string(gameId) + ".zip";
}

std::string GameArchiveUrl(int gameId) {
    return ContentServer::BaseAddress() + "download/" + std::to_string(gameId / 1000) + "/" +
           std::to_string(gameId) + ".zip";
}
