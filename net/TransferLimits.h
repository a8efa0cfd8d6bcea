#pragma once

#include <cstdint>

#include <curl/curl.h>

// Bounds on every transfer, so a server that accepts and then goes quiet cannot hold
// a caller for ever: connecting is given a fixed time, and a transfer that brings fewer than
// stallBytes in stallSeconds is given up. The stall is told by each transfer's progress
// callback (StallWatch): libcurl's low-speed rule averages over a few seconds, and so cuts
// a link that sends in bursts with long silences while it still moves.
struct TransferLimits {
    long connectSeconds = 10;
    long stallSeconds = 60;
    // 1: any byte keeps a transfer going. More holds off a server that sends a byte now and then
    // for ever; a rest of the file smaller than this ends the transfer by coming.
    std::int64_t stallBytes = 1;
    // The most all requests of one HttpText together may take, counted from its construction;
    // 0: no bound. Within it, a file whose transfer shows a pace that cannot finish in what is
    // left ends the bound at once.
    long totalSeconds = 0;

    void ApplyTo(CURL* curl) const;
};
