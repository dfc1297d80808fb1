// The daily level's window for results.
#include "server/rules/daily_window.h"

// The window runs 14 + 24 + 12 = 50 hours, from 10:00 UTC the day before the date to 12:00 UTC the
// day after.
DayState dayStateAt(DailyDate date, std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const sys_days midnight{year{date.year} / month{static_cast<unsigned>(date.month)} / day{static_cast<unsigned>(date.day)}};
    const system_clock::time_point opens = midnight - kEarliestOffset;
    const system_clock::time_point closes = midnight + days{1} + kLatestOffset;
    // The opening instant itself is already Open, and the closing instant is already Closed.
    if (now < opens) return DayState::NotYet;
    if (now >= closes) return DayState::Closed;
    return DayState::Open;
}

std::string dailyLevelId(DailyDate date) { return "daily-" + dailyDateText(date); }
