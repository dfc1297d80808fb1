// Votes and reports on gallery levels.
#include "server/api/auth.h"
#include "server/api/handlers.h"
#include "server/api/idempotency.h"
#include "server/api/json_body.h"
#include "server/gallery/levels_table.h"
#include "server/gallery/votes_table.h"

ApiResponse putVote(Services& services, ApiRequest& request) {
    const PlayerRecord player = authenticate(services, request);
    const auto idempotent = idempotentRequest(request, player.id);
    if (auto earlier = earlierAnswer(services, idempotent)) return *earlier;
    takeAllowance(services, LimitedAction::Vote, player.id, request.clientAddress);
    // Only -1, 0 or 1 is accepted, given as a whole number.
    const std::int64_t vote = *integerField(parseBody(request.body), "vote", -1, 1, true);
    const std::string& id = request.pathValues.at(0);
    // Runs in the level's turn, so votes on one level are counted one after another.
    return writeOnceInTurn(services, id, idempotent, [&](Transaction& transaction) {
        visibleLevel(transaction, id);
        const std::int64_t before = voteOf(transaction, id, player.id);
        putVote(transaction, id, player.id, vote);
        // Each count adjusts the totals by the difference between the new vote and the old one.
        // For example, changing 1 to -1 adds -1 like and +1 dislike, while the same vote sent
        // twice adds nothing.
        const auto count = [](std::int64_t v, std::int64_t which) { return std::int64_t{v == which ? 1 : 0}; };
        addVotes(transaction, id, count(vote, 1) - count(before, 1), count(vote, -1) - count(before, -1));
        // The level is read again after `addVotes`, so the answer shows the totals this vote left.
        const LevelRecord level = *levelById(transaction, id);
        return ApiResponse{200, Json{{"level", id}, {"vote", vote}, {"likes", level.likes}, {"dislikes", level.dislikes}}, {}};
    });
}

ApiResponse postReport(Services& services, ApiRequest& request) {
    const PlayerRecord player = authenticate(services, request);
    const auto idempotent = idempotentRequest(request, player.id);
    if (auto earlier = earlierAnswer(services, idempotent)) return *earlier;
    takeAllowance(services, LimitedAction::Report, player.id, request.clientAddress);
    const std::string reason = checkedText(*stringField(parseBody(request.body), "reason", true), kReportReason);
    const std::string& id = request.pathValues.at(0);
    return writeOnceInTurn(services, id, idempotent, [&](Transaction& transaction) {
        const LevelRecord level = visibleLevel(transaction, id);
        // A day's level refuses reports with 403. Being no 2xx answer, the refusal is not kept for
        // the key.
        if (level.daily) throw ApiError(403, "a day's level is made by the gallery itself and cannot be reported");
        // A player's second report of a level counts once: it takes several players to hold a level.
        const bool first = insertReport(transaction, id, player.id, reason, services.nowMs());
        if (first) addOpenReport(transaction, id);
        // A repeated report answers 200 rather than 201. Both are 2xx, so either answer is stored
        // for the key.
        return ApiResponse{first ? 201 : 200, Json{{"level", id}, {"reported", true}}, {}};
    });
}
