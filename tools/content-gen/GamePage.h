#pragma once

#include <string>

#include "DemoCatalogue.h"

// The game itself: one self-contained HTML page with a canvas game of the game's kind,
// coloured and paced by the game's own numbers. No external files, no network.
namespace GamePage {

std::string Html(const DemoGame& game);
// The "index.dat" that names the page as the start file.
std::string IndexDat();

}  // namespace GamePage
