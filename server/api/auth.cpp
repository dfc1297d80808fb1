// Tokens to players.
#include "server/api/auth.h"

#include "server/gallery/players_table.h"
#include "server/protocol/gallery_api.h"
#include "server/security/secrets.h"

namespace {

// A token the server gave is 43 characters; anything much longer is no token of ours.
constexpr std::size_t kMaxTokenLength = 100;

// Both entry points share this check. It tests the Bearer prefix and the token's length before any
// database work, then finds the player by the SHA-256 hex of the token rather than by the raw
// token. An empty, overlong or unknown token all get the same 401. A banned player is returned
// like any other; the caller decides about bans.
PlayerRecord playerOfToken(Services& services, const std::string& header) {
    if (!header.starts_with(kBearerPrefix)) throw ApiError(401, "the Authorization header must be \"Bearer\" and a player's token");
    const std::string token = header.substr(kBearerPrefix.size());
    if (token.empty() || token.size() > kMaxTokenLength) throw ApiError(401, "the token is not one this gallery gave");
    std::optional<PlayerRecord> player;
    const std::string hash = sha256Hex(token);
    services.database.read([&](Transaction& transaction) { player = playerByTokenHash(transaction, hash); });
    if (!player) throw ApiError(401, "the token is not one this gallery gave");
    return *player;
}

}  // namespace

PlayerRecord authenticate(Services& services, const ApiRequest& request) {
    if (!request.authorization)
        throw ApiError(401, "this needs a player's token: send \"Authorization: Bearer TOKEN\" (POST /api/v1/players gives one)");
    PlayerRecord player = playerOfToken(services, *request.authorization);
    // The ban is checked only here, after the token is known to be good; authenticateIfSent
    // returns a banned player without refusing.
    if (player.banned) throw ApiError(403, "this player may no longer write to the gallery");
    return player;
}

std::optional<PlayerRecord> authenticateIfSent(Services& services, const ApiRequest& request) {
    if (!request.authorization) return std::nullopt;
    return playerOfToken(services, *request.authorization);
}
