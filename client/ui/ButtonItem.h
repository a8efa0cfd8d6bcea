#pragma once

#include <map>
#include <string>

class MarkupText;

// One button of a bar or of the detail panel: its name (GBK; a class or sub-class name, or
// a picture's relative path) and the text that draws it.
struct ButtonItem {
    std::string name;
    MarkupText* text = nullptr;
};

// Buttons in ascending key order.
using ButtonMap = std::map<int, ButtonItem>;
