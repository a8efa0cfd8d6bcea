#pragma once

#include <map>
#include <string>

// One sub-class of the class tree: the games it lists, game id text to game name (GBK).
struct SubClassInfo {
    std::string name;
    std::string id;
    std::map<std::string, std::string> gameNameMap;
};
