// The players table's statements.
#include "server/gallery/players_table.h"

#include "server/rules/text_rules.h"

namespace {

// playerOf reads these columns by position, so their order must match.
const std::string kColumns = "SELECT id, name, rating, deviation, volatility, banned FROM players ";

// Every new player starts unbanned, and name_folded is filled from the name.
const Statement kInsert{"player-insert",
                        "INSERT INTO players (id, name, name_folded, token_hash, rating, deviation, volatility, banned, created) "
                        "VALUES ($1, $2, $3, $4, $5, $6, $7, 0, $8)"};
const Statement kByToken{"player-by-token", kColumns + "WHERE token_hash = $1"};
const Statement kById{"player-by-id", kColumns + "WHERE id = $1"};
const Statement kSetRating{"player-set-rating", "UPDATE players SET rating = $2, deviation = $3, volatility = $4 WHERE id = $1"};
// An update that changes nothing: it takes the row's lock on PostgreSQL, and SQLite has one writer anyway.
const Statement kLock{"player-lock", "UPDATE players SET rating = rating WHERE id = $1"};
// RETURNING id yields a row only for an existing player, which setPlayerBanned turns into its
// bool.
const Statement kSetBanned{"player-set-banned", "UPDATE players SET banned = $2 WHERE id = $1 RETURNING id"};
// The two scalar subqueries make one row even for an unknown id, in which case both counts are 0.
// Hidden levels are not counted.
const Statement kCounts{"player-counts",
                        "SELECT (SELECT COUNT(*) FROM levels WHERE author = $1 AND hidden = 0), "
                        "(SELECT COUNT(*) FROM best_wins WHERE player_id = $1)"};

PlayerRecord playerOf(const Row& row) {
    // The rating comes from columns 2 to 4, and banned is true for any nonzero value.
    return {row.text(0), row.text(1), {row.real(2), row.real(3), row.real(4)}, row.integer(5) != 0};
}

}  // namespace

void insertPlayer(Transaction& transaction, const PlayerRecord& player, const std::string& tokenHash, std::int64_t created) {
    transaction.run(kInsert, {player.id, player.name, folded(player.name), tokenHash, player.rating.rating,
                              player.rating.deviation, player.rating.volatility, created});
}

std::optional<PlayerRecord> playerByTokenHash(Transaction& transaction, const std::string& tokenHash) {
    auto row = transaction.first(kByToken, {tokenHash});
    if (!row) return std::nullopt;
    return playerOf(*row);
}

std::optional<PlayerRecord> playerById(Transaction& transaction, const std::string& id) {
    auto row = transaction.first(kById, {id});
    if (!row) return std::nullopt;
    return playerOf(*row);
}

void setPlayerRating(Transaction& transaction, const std::string& id, const Rating& rating) {
    transaction.run(kSetRating, {id, rating.rating, rating.deviation, rating.volatility});
}

bool setPlayerBanned(Transaction& transaction, const std::string& id, bool banned) {
    return !transaction.run(kSetBanned, {id, std::int64_t{banned ? 1 : 0}}).empty();
}

PlayerCounts playerCounts(Transaction& transaction, const std::string& id) {
    // A SELECT with only scalar subqueries always returns one row, which is why the row is used
    // without a check.
    const Row row = *transaction.first(kCounts, {id});
    return {row.integer(0), row.integer(1)};
}

// The lock must be taken before the rating is read, so that the read and the later setPlayerRating
// fall under the same row lock.
void lockPlayer(Transaction& transaction, const std::string& id) { transaction.run(kLock, {id}); }
