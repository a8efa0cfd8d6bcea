/*
 * Loads the saved game list keyed by id, then sets dawndate from the download log for each id the
 * log holds. Other games keep their listed value, and log ids with no game are ignored.
 */
#include "SavedCatalogue.h"

#include <map>

#include "client/core/GameListFiles.h"
#include "client/core/XmlData.h"

GameMap SavedCatalogue(const std::wstring& programFolder) {
    GameMap games;
    XmlData(programFolder).LoadGameList(L"gamelist.xml", games, WindowHandle());
    std::map<std::string, std::string> dates;
    LoadDownLog(programFolder + L"DownLog.xml", dates);
    for (auto& [id, game] : games)
        if (const auto date = dates.find(id); date != dates.end()) game.dawndate = date->second;
    return games;
}
