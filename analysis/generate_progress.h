// What generate says while it searches, the same words in corvel-level and in the editor's page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "analysis/generator.h"

// "1 key", "83 keys".
std::string keyCount(std::size_t keys);

// "120 mazes judged of 2000, longest shortest win so far 76 keys, about 12 s left", or for the
// deep method "..., deepest so far 30 keys, won by a player looking 14 turns ahead, ...": "of" the
// tries only when they bound the run; the time left by the share of the tries or the work done,
// and at most what is left of `seconds`, when given.
std::string generateProgressText(const GenerateRequest& request, const GenerateStep& step, double elapsed,
                                 std::optional<double> seconds);
