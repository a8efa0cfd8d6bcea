/*
 * Converts the install date between its local-time text and a time_t. ReadInstallDate takes the
 * record's wide value through UTF-8 into ParseInstallDate, and FormatInstallDate writes
 * zero-padded text that parsing reads back.
 */
#include "InstallDate.h"

#include <cstdio>

#include "platform/InstallRecord.h"
#include "platform/TextCodec.h"

namespace {

constexpr size_t kLongestValue = 259;  // what fits a MAX_PATH buffer with its terminating zero

}  // namespace

std::optional<std::time_t> ParseInstallDate(const std::string& text) {
    std::tm date{};
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &date.tm_year, &date.tm_mon, &date.tm_mday,
                    &date.tm_hour, &date.tm_min, &date.tm_sec) != 6)
        return std::nullopt;
    // A day up to 31 passes for any month, and mktime then carries a day past the month's end into
    // the next month.
    if (date.tm_year < 1900 || date.tm_mon < 1 || date.tm_mon > 12 || date.tm_mday < 1 || date.tm_mday > 31 ||
        date.tm_hour < 0 || date.tm_hour > 23 || date.tm_min < 0 || date.tm_min > 59 || date.tm_sec < 0 ||
        date.tm_sec > 59)
        return std::nullopt;
    // tm counts years from 1900 and months from 0, so a month read as 12 becomes 11. A tm_isdst of
    // -1 lets mktime decide on daylight saving.
    date.tm_year -= 1900;
    date.tm_mon -= 1;
    date.tm_isdst = -1;
    std::time_t time = std::mktime(&date);
    if (time == static_cast<std::time_t>(-1)) return std::nullopt;
    return time;
}

bool ReadInstallDate(std::time_t& time) {
    std::optional<std::wstring> value = InstallRecord::ReadValue(L"Installdate");
    // On any failure `time` is left as the caller passed it.
    if (!value || value->size() > kLongestValue) return false;
    std::optional<std::time_t> parsed = ParseInstallDate(TextCodec::WideToUtf8(*value));
    if (!parsed) return false;
    time = *parsed;
    return true;
}

std::string FormatInstallDate(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}
