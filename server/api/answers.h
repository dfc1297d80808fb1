// The API's JSON shapes of a level, a player and a leaderboard row.
#pragma once

#include <cstdint>

#include "analysis/level_json.h"
#include "server/gallery/players_table.h"
#include "server/gallery/records.h"

// id, title, author, authorName, width, height, par, traps, the depth figures, plays, wins, likes,
// dislikes, rating, published, and the level file as "level" in base64url.
Json levelAnswer(const LevelRecord& level);

// player, name, rating, published, wins.
Json playerAnswer(const PlayerRecord& player, const PlayerCounts& counts);

// rank, player, name, keys, at, hints, undo.
Json winAnswer(const BestWin& win, std::int64_t rank);

// A rating as the API shows it: to a hundredth.
double shownRating(const Rating& rating);
