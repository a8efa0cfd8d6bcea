#include "StallWatch.h"

StallWatch::StallWatch(long stallSeconds) : m_stallTime(std::chrono::seconds(stallSeconds)) {
    Restart();
}

void StallWatch::Restart(Clock::time_point now) {
    m_received = 0;
    m_lastByte = now;
}

bool StallWatch::Stalled(std::int64_t received, bool held, Clock::time_point now) {
    if (held || received != m_received) {
        m_received = received;
        m_lastByte = now;
        return false;
    }
    return now - m_lastByte >= m_stallTime;
}
