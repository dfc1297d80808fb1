// Finding the traps along a level's win on the table of its reachable positions.
#include "analysis/difficulty.h"

#include <algorithm>
#include <iterator>

namespace {

// Where a key stands in kSearchKeys, the order of the graph's turns; kSearchKeys' size for a key
// that is none of them.
std::size_t searchKey(char key) {
    // std::find returns the end when the key is absent, so the distance equals the array's size.
    // That size is the sign of a key that is none of them.
    return static_cast<std::size_t>(std::find(std::begin(kSearchKeys), std::end(kSearchKeys), key) - std::begin(kSearchKeys));
}

}  // namespace

bool measurable(const Maze& maze) {
    const auto cells = static_cast<std::int64_t>(maze.cells.size());
    // The board must have 1 to kMaxTrapCountCells cells and both starts inside it. This bounds the
    // table of positions built next.
    return cells >= 1 && cells <= kMaxTrapCountCells && maze.contains(maze.heroStart) && maze.contains(maze.monsterStart);
}

std::optional<std::vector<TrapTurn>> turnsWhereAnotherKey(const PositionGraph& graph, PositionGraph::Node start, const std::string& winningKeys,
                                                          const std::function<bool(PositionGraph::Node)>& lost) {
    PositionGraph::Node at = start;
    std::vector<TrapTurn> turns;
    // Replays the win one key at a time. At each turn it tries every other key from the current
    // node. Turns are numbered from 1.
    for (std::size_t i = 0; i < winningKeys.size(); ++i) {
        const std::size_t key = searchKey(winningKeys[i]);
        // Before each key the walk must still be at a position, neither caught nor escaped, and
        // the key must be a search key. Otherwise the keys do not form a win.
        if (!PositionGraph::isPosition(at) || key == std::size(kSearchKeys)) return std::nullopt;
        TrapTurn turn{static_cast<std::int32_t>(i + 1), {}};
        for (char other : kTrapKeyOrder) {
            const PositionGraph::Node to = graph.leadsTo(at, searchKey(other));
            // The win's own key and keys the graph refuses are skipped. Only a key that `lost`
            // judges losing is recorded, in kTrapKeyOrder's order.
            if (other != winningKeys[i] && to != PositionGraph::kRefused && lost(to)) turn.keys += other;
        }
        // Turns without a losing key are left out, so the list holds only trap turns.
        if (!turn.keys.empty()) turns.push_back(std::move(turn));
        at = graph.leadsTo(at, key);
        if (at == PositionGraph::kRefused) return std::nullopt;
    }
    // After the last key the walk must have escaped. Keys that stop short of the exit give
    // nothing.
    if (at != PositionGraph::kEscapes) return std::nullopt;
    return turns;
}

std::optional<std::vector<TrapTurn>> findTraps(const PositionGraph& graph, const PositionFates& fates,
                                               const std::string& winningKeys) {
    // Lost for good: caught at once, or at a position from which no win is left.
    return turnsWhereAnotherKey(graph, 0, winningKeys, [&](PositionGraph::Node to) {
        return to == PositionGraph::kCaught || (PositionGraph::isPosition(to) && !fates.winnable(to));
    });
}

std::optional<std::vector<TrapTurn>> findTraps(const Maze& maze, const std::string& winningKeys) {
    if (!measurable(maze)) return std::nullopt;
    const PositionGraph graph = PositionGraph::reachableFrom(maze);
    return findTraps(graph, PositionFates(graph), winningKeys);
}

std::optional<std::int32_t> countTraps(const Maze& maze, const std::string& winningKeys) {
    const auto traps = findTraps(maze, winningKeys);
    // Counts turns, not keys: a turn with two losing keys counts once.
    if (!traps) return std::nullopt;
    return static_cast<std::int32_t>(traps->size());
}

std::string describeTurnKeys(const TrapTurn& turn, const std::string& winningKeys, std::string_view one, std::string_view many) {
    // turn.turn is numbered from 1, so turn 12 shows winningKeys[11]. at() throws when the turn
    // lies beyond the keys.
    std::string text = "key " + std::to_string(turn.turn) + " (" + winningKeys.at(static_cast<std::size_t>(turn.turn - 1)) + "): ";
    // Separates keys with ", ", so keys "aw" read "a, w".
    for (std::size_t i = 0; i < turn.keys.size(); ++i) (text += i ? ", " : "") += turn.keys[i];
    // The singular wording is used only for exactly one key.
    return text + " " + std::string(turn.keys.size() == 1 ? one : many);
}

std::string describeTrap(const TrapTurn& trap, const std::string& winningKeys) {
    return describeTurnKeys(trap, winningKeys, "loses", "lose");
}
