#pragma once

#include <string>
#include <utility>

// One game of a downloaded or trash pane and where it stands.
struct DownedItem {
    DownedItem(std::string gameName, std::string gameCominfo5)
        : name(std::move(gameName)), cominfo5(std::move(gameCominfo5)) {}

    int page = -1;  // from 1; -1 until the pages are made
    int row = -1;   // from 0 on its page; -1 until the pages are made
    std::string name;
    std::string cominfo5;
};
