// POST /api/v1/players and GET /api/v1/players/{id}.
#include "server/api/answers.h"
#include "server/api/handlers.h"
#include "server/api/idempotency.h"
#include "server/api/json_body.h"
#include "server/gallery/players_table.h"
#include "server/security/secrets.h"

// Index 0 of `boundedText`'s result is the accepted text, and index 1 is the sentence refusing it.
std::string checkedText(const std::string& text, const TextBounds& bounds) {
    auto checked = boundedText(text, bounds);
    if (checked.index() == 1) throw ApiError(400, std::get<1>(checked));
    return std::get<0>(checked);
}

ApiResponse createPlayer(Services& services, ApiRequest& request) {
    // No one is known yet: the key is the client's alone, in a scope of its own.
    const auto idempotent = idempotentRequest(request, "");
    if (auto earlier = earlierAnswer(services, idempotent)) return *earlier;
    // The player slot is empty because nobody is known yet, so the allowance for new players rests
    // on the client's address alone.
    takeAllowance(services, LimitedAction::NewPlayer, "", request.clientAddress);
    const Json body = parseBody(request.body);
    const PlayerRecord player{newId(), checkedText(*stringField(body, "name", true), kPlayerName)};
    // Only the token's hash is written to the table. The token itself goes out in the answer,
    // which writeOnce stores, so a retry with the same key gets the same token.
    const std::string token = newToken();
    return writeOnce(services, idempotent, [&](Transaction& transaction) {
        insertPlayer(transaction, player, sha256Hex(token), services.nowMs());
        return ApiResponse{201, Json{{"player", player.id}, {"name", player.name}, {"token", token}}, {}};
    });
}

ApiResponse showPlayer(Services& services, ApiRequest& request) {
    const std::string& id = request.pathValues.at(0);
    std::optional<PlayerRecord> player;
    PlayerCounts counts;
    services.database.read([&](Transaction& transaction) {
        player = playerById(transaction, id);
        // The counts are read only for a player who exists, and in the same read as the player.
        if (player) counts = playerCounts(transaction, id);
    });
    // The 404 is thrown after the read has finished, outside the transaction.
    if (!player) throw ApiError(404, "there is no player " + id);
    return ApiResponse{200, playerAnswer(*player, counts), {}};
}
