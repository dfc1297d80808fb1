// The idempotency table's statements.
#include "server/gallery/idempotency_table.h"

namespace {

// storedAnswer reads these four columns by position (0 to 3), so their order here and there must
// change together.
const Statement kFind{"idempotency-find",
                      "SELECT request_hash, status, body, sealed FROM idempotency WHERE scope = $1 AND key_hash = $2"};
const Statement kStore{"idempotency-store",
                       "INSERT INTO idempotency (scope, key_hash, request_hash, status, body, sealed, created) "
                       "VALUES ($1, $2, $3, $4, $5, $6, $7)"};
const Statement kForget{"idempotency-forget", "DELETE FROM idempotency WHERE created < $1"};

}  // namespace

// The scope and the key hash are looked up together, so the same key hash under two scopes gives
// two separate answers; an empty optional means the key has not been used in that scope.
std::optional<StoredAnswer> storedAnswer(Transaction& transaction, const std::string& scope, const std::string& keyHash) {
    auto row = transaction.first(kFind, {scope, keyHash});
    if (!row) return std::nullopt;
    // A null sealed column comes back as an empty optional.
    return StoredAnswer{row->text(0), row->integer(1), row->text(2), row->optionalText(3)};
}

void storeAnswer(Transaction& transaction, const std::string& scope, const std::string& keyHash, const StoredAnswer& answer,
                 std::int64_t created) {
    // An answer with no sealed secret is stored as SQL NULL, which storedAnswer reads back as an
    // empty optional.
    transaction.run(kStore, {scope, keyHash, answer.requestHash, answer.status, answer.body,
                             answer.sealed ? SqlValue(*answer.sealed) : SqlValue(nullptr), created});
}

// The comparison is strict: an answer created exactly at `before` is kept.
void forgetAnswers(Transaction& transaction, std::int64_t before) { transaction.run(kForget, {before}); }
