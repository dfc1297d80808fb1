// How hard a level is beyond the length of its win: the traps along the way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/position_graph.h"
#include "game/maze.h"

// Levels of up to this many cells are measured (traps, and the models of players in depth.h): each
// measure walks a table of every position reachable from the start.
inline constexpr std::int64_t kMaxTrapCountCells = 1024;
// Whether a level is measured: a board of up to kMaxTrapCountCells cells with both pieces on it.
bool measurable(const Maze& maze);

// The order in which a trap's losing keys are listed: alphabetical, so "a, w" and never "w, a".
inline constexpr char kTrapKeyOrder[] = {'a', 'd', 'f', 's', 'w'};

// One turn of a win at which some other key loses for good.
struct TrapTurn {
    std::int32_t turn = 0;  // which key of the win, counted from 1
    std::string keys;       // the other keys that lose there, in kTrapKeyOrder

    friend bool operator==(const TrapTurn&, const TrapTurn&) = default;
};

// The traps of a level: the turns of the winning keys at which some other key (a move the walls
// allow, or a wait) loses for good, because the Brugak catches Corvel at once or can no longer
// be escaped whatever the player does next. A long win with few traps forgives mistakes; every
// trap is a place where the player has to have seen what the Brugak will do. Nothing when the
// board has more than kMaxTrapCountCells cells or the keys do not win from the start.
std::optional<std::vector<TrapTurn>> findTraps(const Maze& maze, const std::string& winningKeys);
// The same on the graph of the positions reachable from the level's start, and their fates.
std::optional<std::vector<TrapTurn>> findTraps(const PositionGraph& graph, const PositionFates& fates,
                                               const std::string& winningKeys);
// How many turns findTraps names.
std::optional<std::int32_t> countTraps(const Maze& maze, const std::string& winningKeys);

// The turns of `winningKeys`, played from `start`, at which some other key that plays
// (a move the walls allow, or a wait) has an end `lost` says yes to (a position, kCaught or
// kEscapes); the keys listed in kTrapKeyOrder. Nothing when the keys are not all turns, or do
// not escape with the last of them.
std::optional<std::vector<TrapTurn>> turnsWhereAnotherKey(const PositionGraph& graph, PositionGraph::Node start, const std::string& winningKeys,
                                                          const std::function<bool(PositionGraph::Node)>& lost);

// "key 27 (d): a, w " and `one` after a single key or `many` after several, for people.
std::string describeTurnKeys(const TrapTurn& turn, const std::string& winningKeys, std::string_view one, std::string_view many);
// "key 27 (d): a, w lose", for people.
std::string describeTrap(const TrapTurn& trap, const std::string& winningKeys);
