#pragma once

#include <string>

class MarkupText;

// One row on a page of a downloaded or trash pane. Its texts are made the first time its
// page is shown; only a created row has texts to give back.
struct DownedRow {
    int id = 0;
    std::string cominfo5;  // GBK
    std::string name;      // GBK
    MarkupText* checkText = nullptr;  // check box and name
    MarkupText* infoText = nullptr;
    MarkupText* actionButton = nullptr;  // "打开" or "还原"
    MarkupText* separator = nullptr;
    bool created = false;
    bool ticked = false;
};
