// Times as the gallery keeps them (milliseconds since 1970, UTC) and writes them (RFC 3339, UTC).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

std::int64_t millisecondsOf(std::chrono::system_clock::time_point time);

// "2026-12-10T18:04:05.123Z": to the millisecond, so that the order of two in one second shows.
std::string rfc3339(std::int64_t milliseconds);
