// The votes and reports tables' statements.
#include "server/gallery/votes_table.h"

namespace {

const Statement kVoteOf{"vote-of", "SELECT vote FROM votes WHERE level_id = $1 AND player_id = $2"};
// There is one row per level and player: a new vote replaces the old one.
const Statement kPutVote{"vote-put",
                         "INSERT INTO votes (level_id, player_id, vote) VALUES ($1, $2, $3) "
                         "ON CONFLICT (level_id, player_id) DO UPDATE SET vote = excluded.vote"};
const Statement kRemoveVote{"vote-remove", "DELETE FROM votes WHERE level_id = $1 AND player_id = $2"};
// DO NOTHING skips a second report by the same player. RETURNING then yields no row, so
// insertReport returns false, and the first reason and time are kept.
const Statement kReport{"report-insert",
                        "INSERT INTO reports (level_id, player_id, reason, reported) VALUES ($1, $2, $3, $4) "
                        "ON CONFLICT (level_id, player_id) DO NOTHING RETURNING level_id"};

}  // namespace

std::int64_t voteOf(Transaction& transaction, const std::string& level, const std::string& player) {
    auto row = transaction.first(kVoteOf, {level, player});
    // When there is no row, the result is 0.
    return row ? row->integer(0) : 0;
}

void putVote(Transaction& transaction, const std::string& level, const std::string& player, std::int64_t vote) {
    // A vote of 0 deletes the row instead of storing 0, so 0 reaches callers only as "no row". Any
    // nonzero value is stored as it is.
    if (vote == 0)
        transaction.run(kRemoveVote, {level, player});
    else
        transaction.run(kPutVote, {level, player, vote});
}

bool insertReport(Transaction& transaction, const std::string& level, const std::string& player, const std::string& reason,
                  std::int64_t reported) {
    return !transaction.run(kReport, {level, player, reason, reported}).empty();
}

std::vector<std::string> reportReasons(Transaction& transaction, const std::string& level) {
    // Reports are ordered by report time, with ties broken by player id.
    static const Statement kReasons{"report-reasons", "SELECT reason FROM reports WHERE level_id = $1 ORDER BY reported, player_id"};
    std::vector<std::string> reasons;
    for (const Row& row : transaction.run(kReasons, {level})) reasons.push_back(row.text(0));
    return reasons;
}
