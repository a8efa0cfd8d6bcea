// Downloads one game archive the way the client does, then exits: 0 when the archive is
// complete, 1 otherwise. Tests end it at random moments.
//   orbelle_download_once PROGRAM_FOLDER GAME_ID URL
#include <cstdlib>

#include "DownloadOneGame.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    return DownloadOneGame(argv[1], std::atoi(argv[2]), argv[3]) ? 0 : 1;
}
