#pragma once

#include <ctime>
#include <optional>
#include <string>

// The install date, "Installdate" of the install record: local time as
// "%d-%d-%d %d:%d:%d" (year-month-day hour:minute:second).

// False when the value is missing, longer than 259 characters, or not a valid date.
bool ReadInstallDate(std::time_t& time);
// The value text for a time, e.g. "2026-12-15 08:00:00".
std::string FormatInstallDate(std::time_t time);
// The value text as a time; nothing when its six numbers cannot all be read or lie out of range.
std::optional<std::time_t> ParseInstallDate(const std::string& text);
