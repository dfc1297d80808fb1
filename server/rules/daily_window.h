// When a day's level takes results: while that date is still today somewhere on Earth.
#pragma once

#include <chrono>
#include <string>

#include "analysis/daily_level.h"

// The world's clocks run from 12 hours behind UTC to 14 hours ahead: a date begins first at UTC+14
// and ends last at UTC-12.
inline constexpr std::chrono::hours kEarliestOffset{14};
inline constexpr std::chrono::hours kLatestOffset{12};

enum class DayState { NotYet, Open, Closed };

DayState dayStateAt(DailyDate date, std::chrono::system_clock::time_point now);

// The level's id in the gallery: "daily-YYYY-MM-DD".
std::string dailyLevelId(DailyDate date);
