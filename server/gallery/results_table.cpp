// The results and best_wins tables' statements.
#include "server/gallery/results_table.h"

namespace {

// LIMIT 1 stops at the first match, since only whether a result exists matters.
const Statement kHasResult{"result-exists", "SELECT 1 FROM results WHERE level_id = $1 AND player_id = $2 LIMIT 1"};
// The outcome is stored as the text "escaped" or "caught", and the flags as 0 or 1.
const Statement kInsert{"result-insert",
                        "INSERT INTO results (id, level_id, player_id, outcome, turns, hints, undo, rated, finished) "
                        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)"};
// The join with players means a win whose player row is gone is not found.
const Statement kBestWin{"best-win", "SELECT b.player_id, p.name, b.turns, b.finished, b.hints, b.undo FROM best_wins b "
                                     "JOIN players p ON p.id = b.player_id WHERE b.level_id = $1 AND b.player_id = $2"};
// A win replaces the best only with fewer keys: an equal later win keeps the earlier one's place.
const Statement kOfferBestWin{"best-win-offer",
                              "INSERT INTO best_wins (level_id, player_id, turns, finished, hints, undo) VALUES ($1, $2, $3, $4, $5, $6) "
                              "ON CONFLICT (level_id, player_id) DO UPDATE SET turns = excluded.turns, "
                              "finished = excluded.finished, hints = excluded.hints, undo = excluded.undo "
                              "WHERE excluded.turns < best_wins.turns"};
// This counts the level's unbanned wins that come strictly before the given one, then adds 1. A
// win comes before another when it took fewer turns, or the same turns but finished earlier, or
// the same turns and finish but has a smaller player id. This is the same order as kLeaderboard,
// so the rank matches the position on the board; with wins of 10, 10 and 12 turns, a new 12-turn
// win that finished later ranks 4.
const Statement kRank{"best-win-rank",
                      "SELECT COUNT(*) + 1 FROM best_wins b JOIN players p ON p.id = b.player_id "
                      "WHERE b.level_id = $1 AND p.banned = 0 AND (b.turns < $2 OR (b.turns = $2 AND "
                      "(b.finished < $3 OR (b.finished = $3 AND b.player_id < $4))))"};
// Ties are ordered the same way as in kRank.
const Statement kLeaderboard{"leaderboard",
                             "SELECT b.player_id, p.name, b.turns, b.finished, b.hints, b.undo FROM best_wins b "
                             "JOIN players p ON p.id = b.player_id WHERE b.level_id = $1 AND p.banned = 0 "
                             "ORDER BY b.turns, b.finished, b.player_id LIMIT $2"};

BestWin winOf(const Row& row) {
    return {row.text(0), row.text(1), row.integer(2), row.integer(3), row.integer(4) != 0, row.integer(5) != 0};
}

// Bools are written as 0 or 1 integers.
SqlValue flag(bool value) { return std::int64_t{value ? 1 : 0}; }

}  // namespace

bool hasResult(Transaction& transaction, const std::string& level, const std::string& player) {
    return transaction.first(kHasResult, {level, player}).has_value();
}

void insertResult(Transaction& transaction, const ResultRecord& result) {
    // A result that did not escape is stored as "caught".
    transaction.run(kInsert, {result.id, result.level, result.player, std::string(result.escaped ? "escaped" : "caught"),
                              result.turns, flag(result.hints), flag(result.undo), flag(result.rated), result.finished});
}

std::optional<BestWin> bestWin(Transaction& transaction, const std::string& level, const std::string& player) {
    auto row = transaction.first(kBestWin, {level, player});
    if (!row) return std::nullopt;
    return winOf(*row);
}

void offerBestWin(Transaction& transaction, const std::string& level, const BestWin& win) {
    // The player's first win is inserted. A later win replaces it only when it took strictly fewer
    // turns; otherwise the statement changes nothing.
    transaction.run(kOfferBestWin, {level, win.player, win.turns, win.finished, flag(win.hints), flag(win.undo)});
}

std::int64_t rankOf(Transaction& transaction, const std::string& level, const BestWin& win) {
    // COUNT always yields one row, so the optional is dereferenced without a check.
    return transaction.first(kRank, {level, win.turns, win.finished, win.player})->integer(0);
}

std::vector<BestWin> leaderboard(Transaction& transaction, const std::string& level, std::int64_t limit) {
    std::vector<BestWin> wins;
    // limit goes straight into the LIMIT clause.
    for (const Row& row : transaction.run(kLeaderboard, {level, limit})) wins.push_back(winOf(row));
    return wins;
}
