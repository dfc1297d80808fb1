// One write per line, so lines of concurrent requests never interleave.
#include "server/api/server_log.h"

#include <unistd.h>

void logLine(const std::string& line) {
    const std::string whole = line + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, whole.data(), whole.size());
}
