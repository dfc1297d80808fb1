// Idempotency-Key: a write sent again with the same key gets the first answer, and counts nothing
// twice, whichever server of the gallery it reaches.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "server/api/api_types.h"
#include "server/api/services.h"
#include "server/storage/database.h"

// Answers are kept at least this long (two days, so a client's retry after a day away still finds its answer).
inline constexpr std::chrono::hours kAnswersKept{48};
// A key is 1 to this many visible ASCII characters.
inline constexpr std::size_t kMaxIdempotencyKeyLength = 255;

// The key of one request as kept: whose it is (the player's id, or "" before there is a player),
// hashed, and what the request was.
struct IdempotentRequest {
    std::string scope;
    std::string key;
    std::string keyHash;
    std::string requestHash;
};

// The request's key, or nothing when it sent none; ApiError 400 for a key that is no key.
std::optional<IdempotentRequest> idempotentRequest(const ApiRequest& request, const std::string& scope);

// The first answer to the same key, when there was one: before a request is limited or judged, so
// a retry is answered however the limits stand. ApiError 409 when the key was used for another request.
std::optional<ApiResponse> earlierAnswer(Services& services, const std::optional<IdempotentRequest>& request);

// Runs `work` in one write transaction with the key's answer: the answer of a first try is stored
// with what it wrote, all or nothing; a retry that raced it gets the stored one. Only answers that
// wrote (2xx) are kept: a refused request may be sent again.
ApiResponse writeOnce(Services& services, const std::optional<IdempotentRequest>& request,
                      const std::function<ApiResponse(Transaction&)>& work);
// The same in the turn of the row the write updates (Database::writeInTurn).
ApiResponse writeOnceInTurn(Services& services, const std::string& turn, const std::optional<IdempotentRequest>& request,
                            const std::function<ApiResponse(Transaction&)>& work);
