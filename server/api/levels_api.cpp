// Publishing, listing, showing and deleting gallery levels.
#include <variant>

#include "server/api/answers.h"
#include "server/api/auth.h"
#include "server/api/handlers.h"
#include "server/api/idempotency.h"
#include "server/api/json_body.h"
#include "server/api/list_query.h"
#include "server/gallery/levels_table.h"
#include "server/protocol/base64url.h"
#include "server/rules/level_figures.h"
#include "server/security/secrets.h"

// A hidden level answers 404 exactly like one that does not exist, so a client cannot tell the two
// apart.
LevelRecord visibleLevel(Transaction& transaction, const std::string& id) {
    std::optional<LevelRecord> level = levelById(transaction, id);
    if (!level || level->hidden) throw ApiError(404, "there is no level " + id);
    return *level;
}

// Fills only what the proof yields plus the publication time. `id`, `title` and `author` are left
// for the caller, and `traps` keeps its default when the figures have none.
LevelRecord provenRecord(const ProvenLevel& proven, std::int64_t now) {
    LevelRecord level;
    level.text = proven.text;
    level.width = proven.figures.width;
    level.height = proven.figures.height;
    level.par = proven.figures.par;
    if (proven.figures.traps) level.traps = *proven.figures.traps;
    level.depth = jsonText(proven.figures.depth);
    level.published = now;
    return level;
}

namespace {

ProvenLevel provenLevel(const std::string& encoded) {
    const std::optional<std::string> bytes = base64urlDecode(encoded);
    // Text that does not decode is a 400. A decoded file that fails its proof is a 422, so a
    // client can tell bad transport from a bad level.
    if (!bytes) throw ApiError(400, "\"level\" must be the level file in base64url (letters, digits, - and _, no padding)");
    auto proven = proveLevel(*bytes);
    if (auto* refusal = std::get_if<std::string>(&proven)) throw ApiError(422, *refusal);
    // `proven` holds either the refusal sentence or the proven level. The refusal case has already
    // thrown here.
    return std::move(std::get<ProvenLevel>(proven));
}

LevelRecord recordOf(const ProvenLevel& proven, const std::string& title, const PlayerRecord& author, std::int64_t now) {
    LevelRecord level = provenRecord(proven, now);
    level.id = newId();
    level.title = title;
    level.author = author.id;
    return level;
}

}  // namespace

// The steps run in a set order: authenticate, then look for an earlier answer, then take the
// allowance, then read the body. A retry is answered before the limits or its body are looked at.
ApiResponse publishLevel(Services& services, ApiRequest& request) {
    const PlayerRecord player = authenticate(services, request);
    const auto idempotent = idempotentRequest(request, player.id);
    if (auto earlier = earlierAnswer(services, idempotent)) return *earlier;
    takeAllowance(services, LimitedAction::Publish, player.id, request.clientAddress);
    const Json body = parseBody(request.body);
    const std::string title = checkedText(*stringField(body, "title", true), kLevelTitle);
    const ProvenLevel proven = provenLevel(*stringField(body, "level", true));
    // The key is a hash of the proven text, so the same level published again, by anyone and under
    // any title, finds the existing row.
    const std::string key = sha256Hex(proven.text);
    return writeOnce(services, idempotent, [&](Transaction& transaction) {
        if (std::optional<LevelRecord> existing = levelByKey(transaction, key)) {
            // A hidden duplicate is refused with 403. Because writeOnce keeps only 2xx answers,
            // this refusal is not stored for the key.
            if (existing->hidden) throw ApiError(403, "this level was taken out of the gallery by its moderators");
            // A duplicate answers 200 with the level already in the gallery, not 201, and writes
            // nothing.
            return ApiResponse{200, levelAnswer(*existing), {}};
        }
        const LevelRecord level = recordOf(proven, title, player, services.nowMs());
        insertLevel(transaction, level, key);
        // The answer is read back by id, so it shows the row as stored rather than the record
        // built above.
        return ApiResponse{201, levelAnswer(*levelById(transaction, level.id)), {}};
    });
}

ApiResponse listLevels(Services& services, ApiRequest& request) {
    const LevelQuery query = levelQueryOf(request);
    std::vector<LevelRecord> levels;
    services.database.read([&](Transaction& transaction) { levels = listLevels(transaction, query); });
    // A row beyond `limit` means another page exists. For example, with limit 20, 21 rows show 20
    // and set "next".
    const bool more = static_cast<std::int64_t>(levels.size()) > query.limit;
    if (more) levels.pop_back();
    Json answer{{"levels", Json::array()}, {"next", nullptr}};
    for (const LevelRecord& level : levels) answer["levels"].push_back(levelAnswer(level));
    // The cursor is taken from the last row still shown, after the extra one was popped, so the
    // next page starts right after it.
    if (more) answer["next"] = cursorText(cursorAfter(levels.back(), query.order));
    return ApiResponse{200, answer, {}};
}

ApiResponse showLevel(Services& services, ApiRequest& request) {
    LevelRecord level;
    // `pathValues.at(0)` is the segment the router captured for the route's `{}`.
    services.database.read([&](Transaction& transaction) { level = visibleLevel(transaction, request.pathValues.at(0)); });
    return ApiResponse{200, levelAnswer(level), {}};
}

ApiResponse deleteLevel(Services& services, ApiRequest& request) {
    const PlayerRecord player = authenticate(services, request);
    const auto idempotent = idempotentRequest(request, player.id);
    if (auto earlier = earlierAnswer(services, idempotent)) return *earlier;
    const std::string& id = request.pathValues.at(0);
    // Runs in the level's turn, so a delete is ordered with other writes to the same level.
    return writeOnceInTurn(services, id, idempotent, [&](Transaction& transaction) {
        const LevelRecord level = visibleLevel(transaction, id);
        // A hidden level has already given 404 in `visibleLevel`, so only the author of a visible
        // level reaches the delete.
        if (level.author != player.id) throw ApiError(403, "only the player who published a level may delete it");
        deleteLevel(transaction, id);
        return ApiResponse{200, Json{{"deleted", id}}, {}};
    });
}
