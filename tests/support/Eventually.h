#pragma once

#include <chrono>
#include <functional>

// Tests wait for the condition they need, never for a fixed delay. The deadline only stops a
// test that would otherwise hang, so it is long enough for the busiest machine.
namespace Eventually {

constexpr std::chrono::milliseconds kHangGuard = std::chrono::seconds(60);

// Polls the condition until it holds or the deadline has passed; returns the condition.
bool Holds(const std::function<bool()>& condition, std::chrono::milliseconds deadline = kHangGuard);
// The same while this thread's Qt events (posted messages, timers, sockets) are handled.
bool HoldsWhilePumping(const std::function<bool()>& condition,
                       std::chrono::milliseconds deadline = kHangGuard);

}  // namespace Eventually
