#pragma once

#include <string>

#include <QRect>

class MarkupText;

// The widgets of one downloading row; the row list owns its texts.
struct DowningRow {
    std::wstring name;
    int percent = 0;  // bar value: the item's percent, 0 when that is above 100
    QRect rect;       // the row's place in the pane, set by the layout
    bool paused = false;
    float sizeMB = 0.0f;
    MarkupText* nameText = nullptr;
    MarkupText* percentText = nullptr;
    MarkupText* speedText = nullptr;
    MarkupText* pauseButton = nullptr;  // pause and continue share one place; one is hidden
    MarkupText* continueButton = nullptr;
    MarkupText* stopButton = nullptr;
};
