// The speed figures of one transfer, on a clock of the test's own.
#include <gtest/gtest.h>

#include "client/core/SpeedFigure.h"

namespace {

using std::chrono::milliseconds;
constexpr std::int64_t KB = 1024;

class SpeedFigureTest : public ::testing::Test {
  protected:
    SpeedFigureTest() { m_speed.Restart(100 * KB, m_start); }
    std::int64_t TakeAt(std::int64_t done, int ms) { return m_speed.Take(done, m_start + milliseconds(ms)); }

    const SpeedFigure::Clock::time_point m_start = SpeedFigure::Clock::now();
    SpeedFigure m_speed;
};

TEST_F(SpeedFigureTest, BytesSinceTheLastFigureOverTheTimeSinceIt) {
    EXPECT_EQ(TakeAt(130 * KB, 1000), 30);
    EXPECT_EQ(TakeAt(130 * KB, 2000), 0);   // nothing came
    EXPECT_EQ(TakeAt(145 * KB, 2500), 30);  // a figure between two ticks is a speed too
    EXPECT_EQ(TakeAt(205 * KB, 4500), 30);  // a late tick
    EXPECT_EQ(TakeAt(205 * KB, 4500), 0);   // no time since the last
}

TEST_F(SpeedFigureTest, WhatAHoldKeptBackIsSpreadOverIt) {
    EXPECT_EQ(TakeAt(130 * KB, 1000), 30);
    m_speed.Hold();
    EXPECT_EQ(TakeAt(130 * KB, 8000), 0);
    // Continued 14 seconds later: what the link brought meanwhile comes in a burst, read in pieces
    // on a busy machine, and the figures count from the one before the hold.
    m_speed.Continue(m_start + milliseconds(15000));
    EXPECT_EQ(TakeAt(130 * KB, 15010), 0);
    EXPECT_EQ(TakeAt(430 * KB, 15500), 20);
    EXPECT_EQ(TakeAt(580 * KB, 16000), 30);  // the burst and a second of the link
    EXPECT_EQ(TakeAt(610 * KB, 17000), 30);
    EXPECT_EQ(TakeAt(640 * KB, 18000), 30);  // from the figure before
}

TEST_F(SpeedFigureTest, NewRequestOrAFileStartedAgainCountsFromThere) {
    m_speed.Hold();
    m_speed.Continue(m_start + milliseconds(19000));
    // The server had closed the held connection: a new request brings the bytes.
    m_speed.Restart(130 * KB, m_start + milliseconds(20000));
    EXPECT_EQ(TakeAt(160 * KB, 21000), 30);
    // The server sent the whole file again: it starts from empty.
    EXPECT_EQ(TakeAt(10 * KB, 22000), 0);
    EXPECT_EQ(TakeAt(40 * KB, 23000), 30);
}

}  // namespace
