// Records as JSON.
#include "server/api/answers.h"

#include <cmath>

#include "server/protocol/base64url.h"
#include "server/rules/time_text.h"

namespace {

// An absent value becomes an explicit JSON null, so the key appears in every answer whether or not
// the record has a value for it.
template <typename T>
Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

// Rounds to two decimals by scaling: 4.567 becomes 456.7, rounds to 457, and divides back to 4.57.
double shownRating(const Rating& rating) { return std::round(rating.rating * 100) / 100; }

Json levelAnswer(const LevelRecord& level) {
    Json answer{{"id", level.id},       {"title", level.title},   {"author", orNull(level.author)},
                {"authorName", orNull(level.authorName)},           {"width", level.width},
                {"height", level.height}, {"par", level.par},       {"traps", orNull(level.traps)}};
    // The depth figures under their own names, as the analysis gave them when the level was published.
    const Json depth = Json::parse(level.depth);
    // Each entry of the stored depth JSON becomes a top-level key. The fields set after it, from
    // plays to level, overwrite any depth entry that has the same name.
    for (const auto& [name, value] : depth.items()) answer[name] = value;
    answer["plays"] = level.plays;
    answer["wins"] = level.wins;
    answer["likes"] = level.likes;
    answer["dislikes"] = level.dislikes;
    answer["rating"] = shownRating(level.rating);
    answer["published"] = rfc3339(level.published);
    // The level file's bytes are base64url-encoded so that any byte survives inside a JSON string.
    answer["level"] = base64urlEncode(level.text);
    return answer;
}

Json playerAnswer(const PlayerRecord& player, const PlayerCounts& counts) {
    return Json{{"player", player.id}, {"name", player.name}, {"rating", shownRating(player.rating)},
                {"published", counts.published}, {"wins", counts.wins}};
}

Json winAnswer(const BestWin& win, std::int64_t rank) {
    // The win's turns go out under the name keys.
    return Json{{"rank", rank}, {"player", win.player}, {"name", win.name}, {"keys", win.turns},
                {"at", rfc3339(win.finished)}, {"hints", win.hints}, {"undo", win.undo}};
}
