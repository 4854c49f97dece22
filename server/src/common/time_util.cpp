/*
 * Formats times as UTC text and brings foreign date-times into the same form. normalizedUtc
 * matches the text, checks the date, turns it into seconds since 1970, takes off the offset and
 * converts back through the day-count helpers. That integer route lets an offset carry the time
 * across a day, month or year.
 */
#include "common/time_util.h"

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
    // The first ten characters of the full form are the date.
    return isoUtc(when).substr(0, 10);
}

namespace {

bool isLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(std::int64_t year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

bool validDate(std::int64_t year, int month, int day) {
    // The month is checked before daysInMonth is called, since that uses it as an array index.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms), in
// whole numbers so no year of 0001-9999 overflows.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the year's end.
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0: 1 March gives 0 and 1 January gives 306.
    std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 shifts day 0 to 1970-01-01. For that
    // date, era 4 and doe 135080 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Month 0 is March, so 10 and 11 are January and February; for these the year goes up by one
    // again below.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

} // namespace

std::optional<std::string> normalizedUtc(const std::string& text) {
    static const std::regex pattern(
        R"((\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})(\.\d{1,9})?(Z|([+-])(\d{2}):?(\d{2}))?)");
    std::smatch m;
    if (!std::regex_match(text, m, pattern))
        return std::nullopt;
    std::int64_t year = std::stoll(m[1]);
    int month = std::stoi(m[2]), day = std::stoi(m[3]);
    int hour = std::stoi(m[4]), minute = std::stoi(m[5]), second = std::stoi(m[6]);
    if (!validDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // A text without a zone keeps offset 0 and is thus read as UTC, like one ending in Z.
    std::int64_t offset = 0;
    if (m[9].matched) {
        int offsetHours = std::stoi(m[10]), offsetMinutes = std::stoi(m[11]);
        if (offsetMinutes > 59 || offsetHours * 60 + offsetMinutes > 18 * 60)
            return std::nullopt;
        // Local time is ahead of UTC for a plus sign, so the offset is subtracted below:
        // 09:30+02:00 becomes 07:30Z.
        offset = (m[9] == "-" ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    }
    std::int64_t seconds =
        daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    // Rounds down for times before 1970, where plain division would round towards zero. Second -1
    // gives day -1 and 86399 seconds within it, that is 23:59:59.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    std::int64_t within = seconds - days * 86400;
    civilFromDays(days, year, month, day);
    // Checked again because the offset can push the year out: 0001-01-01T00:00:00+01:00 falls in
    // year 0.
    if (year < 1 || year > 9999)
        return std::nullopt;
    // The fraction is padded and then cut to three digits, not rounded: .5 gives 500 and .1239
    // gives 123.
    int millis = 0;
    if (m[7].matched)
        millis = std::stoi((std::string(m[7]).substr(1) + "00").substr(0, 3));
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<int>(year),
                  month, day, static_cast<int>(within / 3600), static_cast<int>(within / 60 % 60),
                  static_cast<int>(within % 60), millis);
    return std::string(out);
}

bool isIsoDate(const std::string& text) {
    static const std::regex pattern(R"((\d{4})-(\d{2})-(\d{2}))");
    std::smatch m;
    return std::regex_match(text, m, pattern) &&
           validDate(std::stoll(m[1]), std::stoi(m[2]), std::stoi(m[3]));
}

} // namespace ostrel::server
