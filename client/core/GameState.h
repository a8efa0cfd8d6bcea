#pragma once

// The state number of a game, as kept in memory and in "gamelist.xml".
enum GameState : int {
    GS_NONE = 0,         // not downloaded; also after a cancelled or failed download
    GS_DOWNLOADING = 1,  // download running
    GS_PAUSED = 2,       // download paused; also a downloaded game whose archive is gone
    GS_DOWNLOADED = 3,   // archive complete: a local game
    GS_TRASH = 4,        // local game moved to the trash
    GS_CONNECTING = 5,   // worker started, transfer not yet begun; read back from a file as GS_NONE
};
