// The stall watch on a clock of its own: which transfers it gives up, and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "net/StallWatch.h"

namespace {

using std::chrono::seconds;

// A transfer whose bytes come in bursts, watched once a second as libcurl's progress callback
// is called, for ten minutes or until its file is whole.
struct Pattern {
    const char* label;
    std::int64_t stallBytes;  // of the limits
    std::int64_t burstBytes;
    int everySeconds;  // a burst at each multiple of this
    std::int64_t fileBytes;
    bool held = false;
    int stalledAt = 0;  // the second the watch gives the transfer up; 0: never
};

TEST(StallWatch, GivesUpOnlyATransferThatBringsTooFewBytesInTheStallTime) {
    constexpr std::int64_t kEndless = INT64_MAX;
    const Pattern patterns[] = {
        {"a byte every 50 s, where a kilobyte is wanted", 1024, 1, 50, kEndless, false, 60},
        {"a byte every 50 s, where any byte keeps it going", 1, 1, 50, kEndless},
        {"4 KB every 40 s, as nginx's limit_rate 100 sends", 1024, 4096, 40, kEndless},
        {"the last 500 bytes of a file after 59 s", 1024, 500, 59, 500},
        {"100 KB a second", 1024, 100 * 1024, 1, kEndless},
        {"nothing", 1024, 0, 1, kEndless, false, 60},
        {"nothing, where any byte keeps it going", 1, 0, 1, kEndless, false, 60},
        {"nothing while the user holds it", 1024, 0, 1, kEndless, true},
    };
    for (const Pattern& p : patterns) {
        const StallWatch::Clock::time_point start{};
        StallWatch watch({.stallSeconds = 60, .stallBytes = p.stallBytes});
        watch.Restart(start);
        int stalledAt = 0;
        for (int second = 1; second <= 600 && stalledAt == 0; ++second) {
            const std::int64_t received = std::min(p.fileBytes, p.burstBytes * (second / p.everySeconds));
            if (watch.Stalled(received, p.held, start + seconds(second))) stalledAt = second;
            if (received == p.fileBytes) break;  // whole: the transfer ends by itself
        }
        EXPECT_EQ(stalledAt, p.stalledAt) << p.label;
    }
}

}  // namespace
