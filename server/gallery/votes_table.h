// Votes and reports: one of each per player and level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/storage/database.h"

// The player's vote on the level: 1, -1, or 0 for none.
std::int64_t voteOf(Transaction& transaction, const std::string& level, const std::string& player);
// Sets it (0 removes it).
void putVote(Transaction& transaction, const std::string& level, const std::string& player, std::int64_t vote);

// Whether this is the player's first report of the level (a second changes nothing).
bool insertReport(Transaction& transaction, const std::string& level, const std::string& player, const std::string& reason,
                  std::int64_t reported);

// The reasons players gave for reporting the level, oldest first.
std::vector<std::string> reportReasons(Transaction& transaction, const std::string& level);
