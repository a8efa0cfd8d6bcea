#pragma once

#include <string>

class MarkupImage;
class MarkupText;

// One game on a page of the list pane. Its markup objects are made the first time its
// page is shown.
struct ListCell {
    std::string id;       // game id text
    std::string caption;  // name followed directly by srcname (GBK), from when the cell is made
    MarkupText* frameButton = nullptr;
    MarkupText* pictureButton = nullptr;
    MarkupImage* picture = nullptr;
    MarkupText* captionText = nullptr;
    bool created = false;
    bool selected = false;
};
