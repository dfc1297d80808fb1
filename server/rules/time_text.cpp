// Times kept and written.
#include "server/rules/time_text.h"

#include <cstdio>

std::int64_t millisecondsOf(std::chrono::system_clock::time_point time) {
    // duration_cast truncates toward zero, so a time before 1970 with a part-millisecond lands on
    // the later millisecond.
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

std::string rfc3339(std::int64_t milliseconds) {
    using namespace std::chrono;
    // floor, rather than truncation, keeps the fraction in 0..999 for negative input: -1 ms gives
    // second -1 and fraction 999.
    const sys_seconds seconds = floor<std::chrono::seconds>(sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(milliseconds)));
    const sys_days day = floor<days>(seconds);
    const year_month_day date(day);
    // hh_mm_ss splits the seconds since that day's midnight into hours, minutes and seconds.
    const hh_mm_ss<std::chrono::seconds> time(seconds - day);
    const auto fraction = static_cast<int>(milliseconds - duration_cast<std::chrono::milliseconds>(seconds.time_since_epoch()).count());
    // The written form is 24 characters plus the terminator for a four-digit year.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()), fraction);
    return text;
}
