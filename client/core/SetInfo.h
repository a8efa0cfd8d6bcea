#pragma once

#include <string>

// The user settings, kept in "set.xml" (all but the version text).
struct SetInfo {
    // The numbers of simultaneous downloads the settings accept.
    static constexpr int kMinMaxnum = 1;
    static constexpr int kMaxMaxnum = 10;

    bool autodown = false;   // restart unfinished downloads at start instead of leaving them paused
    int maxnum = 5;          // most downloads at once
    bool autostart = false;  // the client starts with the desktop session
    bool exit = true;        // the close button hides the main window to the tray
    bool shortcut = false;   // make a desktop shortcut when a game is run
    bool autogame = false;   // run a game as soon as its download completes
    std::wstring version = L"2.0正式版";
};
