// Results and leaderboards: every finished attempt, and each player's best win at each level.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/gallery/records.h"
#include "server/storage/database.h"

struct ResultRecord {
    std::string id;
    std::string level;
    std::string player;
    bool escaped = false;
    std::int64_t turns = 0;
    bool hints = false;
    bool undo = false;
    bool rated = false;
    std::int64_t finished = 0;
};

// Whether the player has finished an attempt at the level before.
bool hasResult(Transaction& transaction, const std::string& level, const std::string& player);
void insertResult(Transaction& transaction, const ResultRecord& result);

std::optional<BestWin> bestWin(Transaction& transaction, const std::string& level, const std::string& player);
// Keeps the win as the player's best at the level when it takes fewer keys than the best so far.
void offerBestWin(Transaction& transaction, const std::string& level, const BestWin& win);
// The win's place on the level's leaderboard: fewest keys first, ties by the earlier win, from 1.
std::int64_t rankOf(Transaction& transaction, const std::string& level, const BestWin& win);
// The first `limit` rows of the level's leaderboard, banned players left out.
std::vector<BestWin> leaderboard(Transaction& transaction, const std::string& level, std::int64_t limit);
