// The first answers to Idempotency-Keys, kept at least a day.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/storage/database.h"

struct StoredAnswer {
    std::string requestHash;      // which request the key was first used for
    std::int64_t status = 0;
    std::string body;
    std::optional<std::string> sealed;  // a secret of the answer, sealed with the key
};

std::optional<StoredAnswer> storedAnswer(Transaction& transaction, const std::string& scope, const std::string& keyHash);
void storeAnswer(Transaction& transaction, const std::string& scope, const std::string& keyHash, const StoredAnswer& answer,
                 std::int64_t created);
// Forgets the answers stored before `before`.
void forgetAnswers(Transaction& transaction, std::int64_t before);
