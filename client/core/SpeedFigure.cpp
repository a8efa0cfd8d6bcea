/*
 * Keeps one transfer's speed base, its bytes and time, under a mutex shared by the worker and the
 * control thread.
 */
#include "SpeedFigure.h"

void SpeedFigure::Restart(std::int64_t bytes, Clock::time_point now) {
    std::lock_guard lock(m_lock);
    m_bytes = bytes;
    m_at = now;
    m_continuedAt.reset();
}

void SpeedFigure::Hold() {
    std::lock_guard lock(m_lock);
    m_held = true;
}

void SpeedFigure::Continue(Clock::time_point now) {
    std::lock_guard lock(m_lock);
    if (!m_held) return;
    m_held = false;
    m_continuedAt = now;
}

std::int64_t SpeedFigure::Take(std::int64_t done, Clock::time_point now) {
    std::lock_guard lock(m_lock);
    if (done < m_bytes) {
        // Started again from empty: the bytes before are not this transfer's.
        m_bytes = done;
        m_at = now;
        m_continuedAt.reset();
        return 0;
    }
    const std::chrono::duration<double> elapsed = now - m_at;
    // While held, the figure is 0 and the base stays put, so figures after Continue span the hold.
    // For example, 6 MiB over the 6 s since the base reads 1024 KB/s.
    if (m_held || elapsed.count() <= 0) return 0;
    const auto speed =
        static_cast<std::int64_t>(static_cast<double>(done - m_bytes) / 1024 / elapsed.count());
    // Within kBurstTime of Continue the base is not moved, so the burst is spread over the hold.
    if (m_continuedAt && now - *m_continuedAt < kBurstTime) return speed;
    m_bytes = done;
    m_at = now;
    m_continuedAt.reset();
    return speed;
}
