#pragma once

#include <curl/curl.h>

// Bounds on every transfer, so a server that accepts and then goes quiet cannot hold
// a caller for ever: connecting is given a fixed time, and a transfer that moves fewer
// than lowSpeedBytes a second for lowSpeedSeconds is given up.
struct TransferLimits {
    long connectSeconds = 10;
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 30;
    // The most a whole request (HttpText::DownloadFile: all of its requests) may take; 0: no bound.
    long totalSeconds = 0;

    void ApplyTo(CURL* curl) const;
};
