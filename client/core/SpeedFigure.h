#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

// The speed that the progress reports show for one transfer: the bytes received since the last
// figure over the time since it. A held transfer keeps its connection, and what the link brought
// meanwhile waits in the connection's buffers and arrives in a burst once the transfer continues.
// So the figure before a hold stays the last one through the hold and for kBurstTime after it:
// the figures then are what arrived since it over the time since it, the hold included, and the
// burst is spread over the hold instead of being read as one tick's worth. The worker restarts
// it; the control thread holds and continues it and takes the figures.
class SpeedFigure {
  public:
    using Clock = std::chrono::steady_clock;
    // Long enough for a burst to be read on a busy machine.
    static constexpr std::chrono::seconds kBurstTime{2};

    // A new request begins with this many bytes kept: nothing before it counts. A hold goes on.
    void Restart(std::int64_t bytes, Clock::time_point now);
    void Hold();
    void Continue(Clock::time_point now);
    // Kilobytes a second received since the last figure; this one becomes the last, except during
    // a hold and the burst after it.
    std::int64_t Take(std::int64_t done, Clock::time_point now);

  private:
    std::mutex m_lock;
    std::int64_t m_bytes = 0;
    Clock::time_point m_at = Clock::now();
    bool m_held = false;
    std::optional<Clock::time_point> m_continuedAt;  // the end of the last hold, while its burst comes
};
