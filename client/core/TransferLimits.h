#pragma once

#include <curl/curl.h>

// Bounds on every transfer, so a server that accepts and then goes quiet cannot hold
// a caller for ever: connecting is given a fixed time, and a transfer that moves fewer
// than lowSpeedBytes a second for lowSpeedSeconds is given up.
struct TransferLimits {
    long connectSeconds = 10;
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 30;
    // The most all requests of one HttpText together may take, counted from its construction;
    // 0: no bound. Within it, a file whose transfer shows a pace that cannot finish in what is
    // left ends the bound at once.
    long totalSeconds = 0;

    void ApplyTo(CURL* curl) const;
};
