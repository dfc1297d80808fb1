// generate --method deep: the search for the deepest level (depth.h) whose shortest win takes at most
// a given number of keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/difficulty.h"
#include "analysis/generator.h"

// The largest cap on the win: no win passes the same position twice, and a measured board has at
// most kMaxTrapCountCells squared of them.
inline constexpr std::int64_t kMostMaxKeys = kMaxTrapCountCells * kMaxTrapCountCells;

// Why the deep method cannot take this request (a board too large to measure, a cap on the win
// out of range), for people; nothing when it can. The board's own size is generateSizeFault's.
std::optional<std::string> deepSearchFault(const GenerateRequest& request);

// Hill climbing over mazes, as the search method does, that keeps a change when the maze's deepest
// pair of starts whose shortest win takes from 1 to request.maxKeys keys is no shallower, and
// starts again from a fresh maze when a climb stops gaining. Every pair of starts of every maze is
// judged at once on the table of all its positions; the deepest is the level, and as with every
// method walking a shortest path to the exit while ignoring the Brugak must lose it. It stops at
// the tries or at the work allowed (GenerateRequest::positions), counting its work as the other
// methods do. The same request always gives the same level (when the search runs to the end of its
// tries or its work).
std::optional<GeneratedLevel> searchForDepth(const GenerateRequest& request, const GenerateProgress& progress);
