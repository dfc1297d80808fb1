// The server's log on stderr, a line at a time: never a token, never an address in clear.
#pragma once

#include <string>

// Writes the line whole, even when several workers log at once.
void logLine(const std::string& line);
