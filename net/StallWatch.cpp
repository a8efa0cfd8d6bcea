/*
 * Judges stalls by moving a byte-and-time mark whenever enough bytes arrive and measuring the
 * silence from that mark.
 */
#include "StallWatch.h"

StallWatch::StallWatch(const TransferLimits& limits)
    : m_stallTime(std::chrono::seconds(limits.stallSeconds)), m_leastBytes(limits.stallBytes) {
    Restart();
}

void StallWatch::Restart(Clock::time_point now) {
    m_markBytes = 0;
    m_markTime = now;
}

bool StallWatch::Stalled(std::int64_t received, bool held, Clock::time_point now) {
    // A count below the mark means a new request's counter started again; a hold or enough new
    // bytes also move the mark.
    if (held || received < m_markBytes || received - m_markBytes >= m_leastBytes) {
        m_markBytes = received;
        m_markTime = now;
        return false;
    }
    return now - m_markTime >= m_stallTime;
}
