#pragma once

#include <chrono>
#include <cstdint>

#include "TransferLimits.h"

// Tells a stalled transfer: one that has not brought the limits' stallBytes within the stall
// time. A transfer that brings them goes on however long the silences between them, as on a slow
// link that a server paces in bursts; a transfer the user holds is not waiting for bytes, so its
// hold is no silence. Used by one thread, from a transfer's progress callback.
class StallWatch {
  public:
    using Clock = std::chrono::steady_clock;

    explicit StallWatch(const TransferLimits& limits);

    // A new request: its bytes are counted from none, its silence from now.
    void Restart(Clock::time_point now = Clock::now());
    // received: the bytes the request has brought so far.
    bool Stalled(std::int64_t received, bool held, Clock::time_point now = Clock::now());

  private:
    Clock::duration m_stallTime;
    std::int64_t m_leastBytes;
    // The bytes at the last time enough of them had come (or the request's start, or the end of
    // a hold); the stall time runs from then.
    std::int64_t m_markBytes = 0;
    Clock::time_point m_markTime;
};
