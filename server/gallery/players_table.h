// The players table: making players, finding them by token or id, their ratings and bans.
#pragma once

#include <optional>
#include <string>

#include "server/gallery/records.h"
#include "server/storage/database.h"

void insertPlayer(Transaction& transaction, const PlayerRecord& player, const std::string& tokenHash, std::int64_t created);
std::optional<PlayerRecord> playerByTokenHash(Transaction& transaction, const std::string& tokenHash);
std::optional<PlayerRecord> playerById(Transaction& transaction, const std::string& id);
void setPlayerRating(Transaction& transaction, const std::string& id, const Rating& rating);
// Locks the player's row until the transaction ends, for a write that reads and then sets their
// rating while writes in other turns may set it too.
void lockPlayer(Transaction& transaction, const std::string& id);
// Whether there was such a player.
bool setPlayerBanned(Transaction& transaction, const std::string& id, bool banned);

struct PlayerCounts {
    std::int64_t published = 0;  // levels of theirs in the gallery
    std::int64_t wins = 0;       // levels they have won
};
PlayerCounts playerCounts(Transaction& transaction, const std::string& id);
