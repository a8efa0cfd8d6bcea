#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs a program found on PATH with its arguments and waits for it; true when it exited 0.
bool RunCommand(const std::vector<std::string>& command);

// Seconds a piece of work took, on the monotonic clock.
double SecondsOf(const std::function<void()>& work);
