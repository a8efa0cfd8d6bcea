/*
 * Hands one folder path per game id from an unpacking thread to the window thread: Keep stores it
 * as wide text and Take removes and returns it, both under one process-wide mutex.
 */
#include "FoldersInTheWay.h"

#include <map>
#include <mutex>

#include "platform/TextCodec.h"

namespace {

std::mutex g_lock;
std::map<int, std::wstring> g_folders;

}  // namespace

void FoldersInTheWay::Keep(int gameId, const std::string& folder) {
    // The conversion runs before the lock is taken, so the mutex covers only the map update.
    std::wstring wide = TextCodec::Utf8ToWide(folder);
    const std::lock_guard lock(g_lock);
    g_folders[gameId] = std::move(wide);
}

std::optional<std::wstring> FoldersInTheWay::Take(int gameId) {
    const std::lock_guard lock(g_lock);
    const auto kept = g_folders.find(gameId);
    if (kept == g_folders.end()) return std::nullopt;
    std::wstring folder = std::move(kept->second);
    g_folders.erase(kept);
    return folder;
}
