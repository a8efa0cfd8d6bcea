#pragma once

#include <map>
#include <string>
#include <vector>

#include "client/core/GameState.h"

// One game of the catalogue. Every text is narrow GBK, as all catalogue data.
struct GameInfo {
    std::string cominfo0;  // the pieces of "cominfo"; cominfo0 holds the whole text when it has no "##"
    std::string cominfo1;
    std::string cominfo2;
    std::string cominfo3;
    std::string id;        // the decimal id, also the key in the game map
    std::string name;      // the title, shown and searched
    std::string srcname;   // a second name appended to list captions
    std::string sizetext;  // the archive size with a unit letter
    std::string cominfo5;
    std::string views;
    std::string language;
    std::string cominfo8;
    std::string updatedate;  // "%d-%d-%d"
    std::string cominfo10;   // kept only while the game is downloaded
    std::string intro;
    std::string detailintro;
    std::string playskill;
    std::string icopic;                // relative path of the icon picture under the program folder
    std::string dawndate;              // download date and time, kept in "DownLog.xml"
    std::vector<std::string> piclist;  // relative paths of the pictures
    int state = GS_NONE;               // a GameState
};

// Game id text to game; keys compare byte by byte, so "100" sorts before "99".
using GameMap = std::map<std::string, GameInfo>;
