// The JSON forms of a level, a game, a check and a solution.
#include "analysis/level_json.h"

#include "analysis/level_check.h"
#include "analysis/player_models.h"
#include "analysis/solver.h"

std::string jsonText(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json positionJson(Position p) { return Json::array({p.x, p.y}); }

namespace {

Json headerJson(const Maze& maze) {
    // Json is ordered_json, so the keys print in the order written here; levelJson and gameJson
    // then append their own keys after these four.
    return Json{{"size", positionJson(maze.size)},
                {"heroStart", positionJson(maze.heroStart)},
                {"monsterStart", positionJson(maze.monsterStart)},
                {"exit", positionJson(maze.exitPos)}};
}

Json turnsJson(const std::vector<TrapTurn>& turns) {
    Json json = Json::array();
    // Each trap turn becomes {turn, keys}; an empty vector gives [] rather than null.
    for (const TrapTurn& turn : turns) json.push_back(Json{{"turn", turn.turn}, {"keys", turn.keys}});
    return json;
}

// The depth's figures added to `json`, with the turns of the win beside a lock-out when asked.
void addDepth(Json& json, const Depth& depth, bool withTurns) {
    // update adds the four figure keys to json, replacing any of the same name; depth converts to
    // a filled optional, so the figures are never nulled here.
    json.update(depthFiguresJson(depth));
    if (withTurns) json["lockOutTurns"] = turnsJson(depth.lockOutTurns);
}

}  // namespace

// The lookahead (null when no player up to the cap wins), the share of random games that escape,
// the lock-outs, and the turns of the win beside one; the same names, all null, for no depth.
Json depthFiguresJson(const std::optional<Depth>& depth) {
    // The figures are built from a default Depth even when none was given, so the keys and their
    // order are the same either way. For example, 250 escapes over 1000 playouts gives a
    // randomEscapes of 0.25.
    const Depth measured = depth.value_or(Depth{});
    Json json{{"lookahead", measured.lookahead ? Json(*measured.lookahead) : Json(nullptr)},
              {"randomEscapes", static_cast<double>(measured.randomEscapes) / kRandomPlayouts},
              {"lockOuts", measured.lockOuts},
              {"lockOutTraps", measured.lockOutTurns.size()}};
    // Iterating an object yields its values, so this nulls each figure but keeps its key.
    if (!depth)
        for (Json& value : json) value = nullptr;
    return json;
}

Json levelJson(const Maze& maze) {
    Json json = headerJson(maze);
    json["cells"] = maze.cells;
    return json;
}

Json gameJson(const Maze& maze, GameStatus status) {
    Json json = headerJson(maze);
    json["hero"] = positionJson(maze.heroPos);
    json["monster"] = positionJson(maze.monsterPos);
    json["status"] = statusName(status);
    return json;
}

const char* statusName(GameStatus status) {
    switch (status) {
        case Caught: return "Caught";
        case Escaped: return "Escaped";
        default: return "Playing";
    }
}

Json checkJson(const std::string& file, const LevelCheck& check) {
    // usable is true exactly when the check holds no refusal.
    Json json{{"file", file}, {"usable", !check.refusal}};
    if (check.refusal) {
        json["refusal"] = Json{{"line", check.refusal->line}, {"fault", check.refusal->fault}};
        // A refused file gets only file, usable and refusal.
        return json;
    }
    json["findings"] = Json::array();
    for (const Finding& f : check.findings)
        json["findings"].push_back(Json{{"kind", f.kind}, {"line", f.line}, {"message", f.message}});
    // Both objects appear even when empty; leftOut lists only kinds with a positive leftOut.
    json["counts"] = Json::object();
    json["leftOut"] = Json::object();
    for (const auto& k : check.findings.counts()) {
        json["counts"][k.kind] = k.count;
        if (k.leftOut() > 0) json["leftOut"][k.kind] = k.leftOut();
    }
    json["searched"] = check.solution.searched;
    if (check.solution.searched) {
        json["winnable"] = check.solution.winnable;
        if (check.solution.winnable) json["shortestWin"] = check.solution.keys.size();
        if (check.traps) json["traps"] = check.traps->size();
        // false leaves lockOutTurns out of a check; solutionJson passes true.
        if (check.depth) addDepth(json, *check.depth, false);
        json["positionsReached"] = check.solution.positionsReached;
    }
    return json;
}

Json solutionJson(const Solution& solution, const std::optional<std::vector<TrapTurn>>& traps, const std::optional<Depth>& depth) {
    Json json{{"winnable", solution.winnable}};
    if (solution.winnable) {
        json["length"] = solution.keys.size();
        json["keys"] = solution.keys;
        if (traps) {
            json["traps"] = traps->size();
            json["trapTurns"] = turnsJson(*traps);
        }
        if (depth) addDepth(json, *depth, true);
    }
    // Outside the winnable branch, so it appears even for a level that cannot be won.
    json["positionsReached"] = solution.positionsReached;
    return json;
}
