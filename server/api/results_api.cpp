// Results, proven by replaying their keys, rated, and ranked on the level's leaderboard.
#include <algorithm>
#include <variant>

#include "game/level.h"
#include "server/api/answers.h"
#include "server/api/auth.h"
#include "server/api/handlers.h"
#include "server/api/idempotency.h"
#include "server/api/json_body.h"
#include "server/api/list_query.h"
#include "server/gallery/levels_table.h"
#include "server/gallery/players_table.h"
#include "server/gallery/results_table.h"
#include "server/rules/replay.h"
#include "server/security/secrets.h"

namespace {

struct ResultClaim {
    std::string keys;
    bool hints = false;  // the player's own word that hints were used
    bool undo = false;   // and undo
};

ResultClaim claimOf(const std::string& body) {
    const Json json = parseBody(body);
    ResultClaim claim{*stringField(json, "keys", true), flagField(json, "hints").value_or(false), flagField(json, "undo").value_or(false)};
    if (claim.keys.size() > kMaxResultKeys)
        throw ApiError(400, "\"keys\" holds more than " + std::to_string(kMaxResultKeys) + " keys");
    return claim;
}

PlayedResult played(Services& services, const std::string& id, const std::string& keys) {
    LevelRecord level;
    services.database.read([&](Transaction& transaction) { level = visibleLevel(transaction, id); });
    Maze maze;
    maze.loadFromText(level.text, "level");
    auto result = replayResult(maze, keys);
    if (auto* refusal = std::get_if<std::string>(&result)) throw ApiError(422, *refusal);
    return std::get<PlayedResult>(result);
}

}  // namespace

ApiResponse postResult(Services& services, ApiRequest& request, const std::string& id) {
    const PlayerRecord player = authenticate(services, request);
    const auto idempotent = idempotentRequest(request, player.id);
    if (auto earlier = earlierAnswer(services, idempotent)) return *earlier;
    takeAllowance(services, LimitedAction::Result, player.id, request.clientAddress);
    const ResultClaim claim = claimOf(request.body);
    const PlayedResult result = played(services, id, claim.keys);
    const bool escaped = result.outcome == Escaped;
    // In the level's turn: a busy day's level takes its results one after another, each on the
    // rating, plays and leaderboard the one before left.
    return writeOnceInTurn(services, id, idempotent, [&](Transaction& transaction) {
        const LevelRecord level = visibleLevel(transaction, id);
        // A player's first finished attempt is the rated game between player and level.
        const bool first = !hasResult(transaction, id, player.id);
        // Their first attempts at other levels, in other turns, rate them too.
        if (first) lockPlayer(transaction, player.id);
        Rating playerRating = playerById(transaction, player.id)->rating;
        Rating levelRating = level.rating;
        // Later than the level's result before it, even in the same millisecond: ties on the
        // leaderboard go to the earlier win, and which one that was is then never in doubt.
        const std::int64_t finished = std::max(services.nowMs(), level.lastFinished + 1);
        insertResult(transaction, {newId(), id, player.id, escaped, result.turns, claim.hints, claim.undo, first, finished});
        countPlay(transaction, id, escaped, finished);
        if (first) {
            const RatedPair rated = ratedAttempt(playerRating, levelRating, escaped);
            playerRating = rated.player;
            levelRating = rated.level;
            setPlayerRating(transaction, player.id, playerRating);
            setLevelRating(transaction, id, levelRating);
        }
        Json answer{{"outcome", escaped ? "escaped" : "caught"}, {"keys", result.turns}};
        if (escaped) {
            offerBestWin(transaction, id, {player.id, player.name, result.turns, finished, claim.hints, claim.undo});
            answer["par"] = level.par;
            answer["rank"] = rankOf(transaction, id, *bestWin(transaction, id, player.id));
        }
        answer["rated"] = first;
        answer["playerRating"] = shownRating(playerRating);
        answer["levelRating"] = shownRating(levelRating);
        return ApiResponse{201, answer, {}};
    });
}

ApiResponse showLeaderboard(Services& services, ApiRequest& request, const std::string& id) {
    const std::int64_t limit = queryNumber(request, "limit", 1, kMaxPage).value_or(kDefaultLeaderboard);
    const std::optional<PlayerRecord> caller = authenticateIfSent(services, request);
    Json answer{{"entries", Json::array()}, {"mine", nullptr}};
    services.database.read([&](Transaction& transaction) {
        visibleLevel(transaction, id);
        const std::vector<BestWin> wins = leaderboard(transaction, id, limit);
        for (std::size_t i = 0; i < wins.size(); ++i) answer["entries"].push_back(winAnswer(wins[i], static_cast<std::int64_t>(i) + 1));
        if (!caller) return;
        if (const auto mine = bestWin(transaction, id, caller->id)) answer["mine"] = winAnswer(*mine, rankOf(transaction, id, *mine));
    });
    return ApiResponse{200, answer, {}};
}
