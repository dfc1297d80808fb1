// Measuring a level's depth with the models of players, ordering depths, and saying them in words.
#include "analysis/depth.h"

#include "analysis/player_models.h"

namespace {

std::string counted(std::int64_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::weak_ordering compareDepth(const Depth& a, const Depth& b) {
    // No lookahead up to the cap is deeper than any.
    const std::int32_t beyond = kMostLookahead + 1;
    const std::int32_t lookaheadA = a.lookahead.value_or(beyond), lookaheadB = b.lookahead.value_or(beyond);
    // A larger lookahead ranks deeper. A level that no player up to the cap wins counts as
    // kMostLookahead + 1, so it beats every measured lookahead, including kMostLookahead itself.
    if (lookaheadA != lookaheadB) return lookaheadA <=> lookaheadB;
    if (a.lockOutTurns.size() != b.lockOutTurns.size()) return a.lockOutTurns.size() <=> b.lockOutTurns.size();
    // The operands are swapped because fewer random escapes is deeper. For example, a with 3
    // escapes and b with 10 makes a the greater.
    return b.randomEscapes <=> a.randomEscapes;
}

std::optional<Depth> measureDepth(const Maze& maze, const PositionGraph& graph, const PositionFates& fates,
                                  const std::string& winningKeys) {
    // Walks the win from node 0, the level's start in the graph of reachable positions. A turn is
    // noted when some other key there leads into a lock-out.
    auto lockOutTurns = turnsWhereAnotherKey(graph, 0, winningKeys, [&](PositionGraph::Node to) {
        return PositionGraph::isPosition(to) && fates.lockedOut(to);
    });
    // A missing list means the keys did not win along this graph, so no depth is given.
    if (!lockOutTurns) return std::nullopt;
    PlayerModels players(maze, graph, fates);
    const auto win = static_cast<std::int64_t>(winningKeys.size());
    // Each random game from the start lasts kPlayoutTurnsPerWinKey turns for each key of the win,
    // so a 40-key win allows kPlayoutTurnsPerWinKey × 40 turns.
    return Depth{players.lookahead(0), std::move(*lockOutTurns), players.lockOuts(),
                 players.randomEscapes(0, kRandomPlayouts, kPlayoutTurnsPerWinKey * win)};
}

std::optional<Depth> measureDepth(const Maze& maze, const std::string& winningKeys) {
    if (!measurable(maze)) return std::nullopt;
    const PositionGraph graph = PositionGraph::reachableFrom(maze);
    return measureDepth(maze, graph, PositionFates(graph), winningKeys);
}

std::optional<LevelMeasures> measureLevel(const Maze& maze, const std::string& winningKeys) {
    if (!measurable(maze)) return std::nullopt;
    const PositionGraph graph = PositionGraph::reachableFrom(maze);
    const PositionFates fates(graph);
    // Traps and depth are both measured on the same graph and fates, built once. Either failing
    // yields nothing.
    auto traps = findTraps(graph, fates, winningKeys);
    auto depth = measureDepth(maze, graph, fates, winningKeys);
    if (!traps || !depth) return std::nullopt;
    return LevelMeasures{std::move(*traps), std::move(*depth)};
}

bool defeatsShallowPlay(const Depth& depth, std::int32_t lookahead) {
    // The comparison is strict. With lookahead 3, a level first won by a player looking 3 turns
    // ahead fails, while one needing 4 passes. It must also have zero random escapes.
    return depth.lookahead.value_or(kMostLookahead + 1) > lookahead && depth.randomEscapes == 0;
}

std::string lookaheadVerdict(const Depth& depth) {
    if (!depth.lookahead) return "no player looking up to " + std::to_string(kMostLookahead) + " turns ahead wins it: very deep";
    const std::int32_t k = *depth.lookahead;
    // With the header's bounds, 3 is shallow, 4 to 12 deep, and 13 or more very deep.
    const char* band = k <= kShallowLookahead ? "shallow" : k <= kDeepLookahead ? "deep" : "very deep";
    return "a player looking " + counted(k, "turn", "turns") + " ahead wins it: " + band;
}

std::string depthDetails(const Depth& depth) {
    std::string text = "random play escapes in " + (depth.randomEscapes == 0 ? std::string("none") : std::to_string(depth.randomEscapes)) +
                       " of " + std::to_string(kRandomPlayouts) + " games; ";
    // With no lock-outs there are no lock-out turns to report, so the sentence ends early.
    if (depth.lockOuts == 0) return text + "no position locks Corvel out";
    text += counted(depth.lockOuts, "position locks", "positions lock") + " Corvel out";
    const auto turns = static_cast<std::int64_t>(depth.lockOutTurns.size());
    return text + ", and " + (turns == 0 ? "no turn of the win has" : counted(turns, "turn of the win has", "turns of the win have")) +
           " a key into one";
}

std::string describeDepth(const Depth& depth) { return lookaheadVerdict(depth) + "; " + depthDetails(depth); }

std::string describeLockOut(const TrapTurn& turn, const std::string& winningKeys) {
    return describeTurnKeys(turn, winningKeys, "locks Corvel out", "lock Corvel out");
}
