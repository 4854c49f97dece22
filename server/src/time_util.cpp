/*
 * Turns time points into ISO 8601 text in UTC and reads such text back. isoNow and isoDate both go
 * through isoUtc, so stamps share one fixed width and, for four-digit years, sort as text in order
 * of time. parseIsoDateTime takes more forms than isoUtc writes.
 */
#include "time_util.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <regex>

namespace ostrel::server {

std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch())
        .count();
}

std::string isoUtc(Clock::time_point when) {
    std::time_t seconds = Clock::to_time_t(when);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()) % 1000;
    if (millis.count() < 0)
        millis += std::chrono::milliseconds(1000);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(millis.count()));
    return std::string(text) + fraction;
}

std::string isoNow() {
    return isoUtc(Clock::now());
}

std::string isoDate(Clock::time_point when) {
    // The first ten characters are the year, month and day, so this is the date in UTC, not the
    // local one.
    return isoUtc(when).substr(0, 10);
}

std::optional<Clock::time_point> parseIsoDateTime(const std::string& text) {
    // Static, so the pattern is compiled once. The zone is optional, and a text without one is
    // read as UTC.
    static const std::regex pattern(
        R"((\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})(\.\d{1,9})?(Z|[+-]\d{2}:?\d{2})?)");
    std::smatch m;
    if (!std::regex_match(text, m, pattern))
        return std::nullopt;
    std::tm parts{};
    parts.tm_year = std::stoi(m[1]) - 1900;
    parts.tm_mon = std::stoi(m[2]) - 1;
    parts.tm_mday = std::stoi(m[3]);
    parts.tm_hour = std::stoi(m[4]);
    parts.tm_min = std::stoi(m[5]);
    parts.tm_sec = std::stoi(m[6]);
    if (parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 ||
        parts.tm_min > 59 || parts.tm_sec > 60)
        return std::nullopt;
    // timegm reads the parts as UTC whatever the machine's time zone; mktime would apply the local
    // one. A leap second, written as 60, is carried into the next minute.
    std::time_t seconds = timegm(&parts);
    std::string zone = m[8];
    if (!zone.empty() && zone != "Z") {
        int sign = zone[0] == '-' ? -1 : 1;
        std::string digits = zone.substr(1);
        digits.erase(std::remove(digits.begin(), digits.end(), ':'), digits.end());
        // The offset is how far local time is ahead of UTC, so it is taken off: 12:00+02:00
        // becomes 10:00, and 12:00-05:30 becomes 17:30.
        seconds -=
            sign * (std::stoi(digits.substr(0, 2)) * 3600 + std::stoi(digits.substr(2)) * 60);
    }
    auto point = Clock::from_time_t(seconds);
    if (m[7].matched) {
        std::string fraction = std::string(m[7]).substr(1);
        // Padding to nine digits makes the fraction a count of nanoseconds: ".5" becomes
        // 500000000. Without it, ".5" would count as 5.
        fraction.resize(9, '0');
        point += std::chrono::duration_cast<Clock::duration>(
            std::chrono::nanoseconds(std::stoll(fraction)));
    }
    return point;
}

bool isIsoDate(const std::string& text) {
    static const std::regex pattern(R"(\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01]))");
    return std::regex_match(text, pattern);
}

} // namespace ostrel::server
