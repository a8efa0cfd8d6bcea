/*
 * Polls a condition every 10 ms until it holds or the deadline passes. The pumping variant handles
 * Qt events between checks instead of sleeping.
 */
#include "Eventually.h"

#include <thread>

#include <QCoreApplication>

namespace Eventually {

bool Holds(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        // A last check after the deadline still counts a condition that came true during the final
        // wait.
        if (std::chrono::steady_clock::now() > end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool HoldsWhilePumping(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return condition();
        // Processes events for at most 10 ms, then checks again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace Eventually
