// Keeping and replaying first answers.
#include "server/api/idempotency.h"

#include "server/gallery/idempotency_table.h"
#include "server/protocol/gallery_api.h"
#include "server/security/secrets.h"

namespace {

// A new player's token is the one secret an answer holds; it is kept only sealed with the key.
constexpr const char* kSecretField = "token";
// Old answers are pruned at most this often for each shared Services, not on every write.
constexpr auto kForgetEvery = std::chrono::hours(1);

// Accepts only bytes 0x21 to 0x7E, so no space or control characters. Where char is signed, bytes
// of 0x80 and up are negative and fail the first test too.
bool visibleAscii(const std::string& text) {
    for (char c : text)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

// The key alone is not enough: the stored request hash must also match, so the same key with
// another method, path or body gets a 409. A sealed token is opened with the key this client sent,
// since the store holds the key only as its hash.
ApiResponse replay(const StoredAnswer& answer, const IdempotentRequest& request) {
    if (answer.requestHash != request.requestHash)
        throw ApiError(409, "this Idempotency-Key was used for another request: a new request needs a new key");
    ApiResponse response{static_cast<int>(answer.status), Json::parse(answer.body), {{"Idempotent-Replayed", "true"}}};
    if (answer.sealed) response.body[kSecretField] = unsealWithKey(*answer.sealed, request.key);
    return response;
}

// The token is sealed with the key and removed from the stored JSON text, so the stored body never
// holds it in the clear.
StoredAnswer toStore(const ApiResponse& response, const IdempotentRequest& request) {
    StoredAnswer answer{request.requestHash, response.status, "", std::nullopt};
    Json body = response.body;
    if (body.is_object() && body.contains(kSecretField)) {
        answer.sealed = sealWithKey(body[kSecretField].get<std::string>(), request.key);
        body.erase(kSecretField);
    }
    answer.body = jsonText(body);
    return answer;
}

void forgetOldAnswers(Services& services, Transaction& transaction) {
    const std::int64_t now = services.nowMs();
    std::int64_t last = services.answersForgotten.load();
    const auto every = std::chrono::duration_cast<std::chrono::milliseconds>(kForgetEvery).count();
    // Less than an hour since the last prune returns at once. compare_exchange_strong then lets
    // only one of several callers that read the same last value claim this round. For example,
    // with last 0 and now 3,600,000 ms the gap equals every, so the prune runs.
    if (now - last < every || !services.answersForgotten.compare_exchange_strong(last, now)) return;
    forgetAnswers(transaction, now - std::chrono::duration_cast<std::chrono::milliseconds>(kAnswersKept).count());
}

}  // namespace

// No header means the request runs without replay; a malformed header is a 400 rather than being
// ignored.
std::optional<IdempotentRequest> idempotentRequest(const ApiRequest& request, const std::string& scope) {
    if (!request.idempotencyKey) return std::nullopt;
    const std::string& key = *request.idempotencyKey;
    if (key.empty() || key.size() > kMaxIdempotencyKeyLength || !visibleAscii(key))
        throw ApiError(400, std::string("the ") + kIdempotencyHeader + " must be 1 to " + std::to_string(kMaxIdempotencyKeyLength) +
                                " visible ASCII characters");
    // The request hash covers the method, path and body only, not the query or the Authorization
    // header.
    return IdempotentRequest{scope, key, sha256Hex(key), sha256Hex(request.method + " " + request.path + "\n" + request.body)};
}

std::optional<ApiResponse> earlierAnswer(Services& services, const std::optional<IdempotentRequest>& request) {
    if (!request) return std::nullopt;
    std::optional<StoredAnswer> answer;
    services.database.read([&](Transaction& transaction) { answer = storedAnswer(transaction, request->scope, request->keyHash); });
    if (!answer) return std::nullopt;
    return replay(*answer, *request);
}

namespace {

// The stored answer or the work's, in a write that `write` runs.
ApiResponse answeredOnce(Services& services, const std::optional<IdempotentRequest>& request,
                         const std::function<ApiResponse(Transaction&)>& work,
                         const std::function<void(const std::function<void(Transaction&)>&)>& write) {
    ApiResponse response;
    write([&](Transaction& transaction) {
        if (request) {
            // Looked up again inside the write, so if an answer was stored after an earlier read,
            // it still wins over doing the work twice.
            if (auto answer = storedAnswer(transaction, request->scope, request->keyHash)) {
                response = replay(*answer, *request);
                return;
            }
        }
        response = work(transaction);
        // Only 2xx answers are stored, so a refused or failed request can be retried with the same
        // key and runs again.
        if (request && response.status >= 200 && response.status < 300)
            storeAnswer(transaction, request->scope, request->keyHash, toStore(response, *request), services.nowMs());
        forgetOldAnswers(services, transaction);
    });
    return response;
}

}  // namespace

ApiResponse writeOnce(Services& services, const std::optional<IdempotentRequest>& request,
                      const std::function<ApiResponse(Transaction&)>& work) {
    return answeredOnce(services, request, work, [&](const auto& write) { services.database.write(write); });
}

ApiResponse writeOnceInTurn(Services& services, const std::string& turn, const std::optional<IdempotentRequest>& request,
                            const std::function<ApiResponse(Transaction&)>& work) {
    try {
        return answeredOnce(services, request, work, [&](const auto& write) { services.database.writeInTurn(turn, write); });
    } catch (const ConstraintViolation&) {
        // The same key sent at once for a write in another turn stored its answer first: this one
        // is told as any later try of that key is.
        if (auto earlier = earlierAnswer(services, request)) return *earlier;
        // No stored answer for this key means the violation had another cause, so it is rethrown.
        throw;
    }
}
