#pragma once

// The client's autostart entry "Orbelle" (the desktop session's autostart file naming this
// executable).
enum AutostartAction : int {
    AUTOSTART_QUERY = 0,   // true when the entry names this executable, bare or quoted
    AUTOSTART_SET = 1,     // writes the entry with this executable's quoted path
    AUTOSTART_DELETE = 2,  // removes the entry
};

bool SetAutostart(int action);
