#pragma once

#include <string>

// The downloading pane's record of one download row, handed to the row list by value.
struct DowningItem {
    int id = 0;
    std::string name;    // GBK
    std::string idText;  // the game's id text
    float sizeMB = 0.0f;
    std::string cominfo5;  // carried, not shown
    int speed = 0;         // kilobytes since the last progress report
    int percent = 0;
    int state = 0;  // GS_DOWNLOADING, GS_PAUSED, or 0: the row is to go
};
