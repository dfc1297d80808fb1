// A level's depth: how far ahead a player must look to win it, the lock-outs beside its win, and how
// often random play escapes, measured by the models of players (player_models.h).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/difficulty.h"
#include "analysis/position_graph.h"
#include "game/maze.h"

// The words for a level's lookahead: up to kShallowLookahead "shallow", up to kDeepLookahead "deep",
// beyond it "very deep".
inline constexpr std::int32_t kShallowLookahead = 3;
inline constexpr std::int32_t kDeepLookahead = 12;

struct Depth {
    // The smallest k for which the player looking k turns ahead wins (PlayerModels::lookahead), or
    // nothing when none up to kMostLookahead does.
    std::optional<std::int32_t> lookahead;
    // The turns of the win at which another key that plays leads into a lock-out: a position from
    // which Corvel can keep away from the Brugak for ever but never escape. Listed as traps are.
    std::vector<TrapTurn> lockOutTurns;
    // The lock-outs among the positions reachable from the start.
    std::int64_t lockOuts = 0;
    // The random games that escape, of kRandomPlayouts, each ending after kPlayoutTurnsPerWinKey x L
    // turns (PlayerModels::randomEscapes).
    std::int32_t randomEscapes = 0;
};

// The order of depth: the lookahead (none up to the cap is deepest), then more lock-out turns, then
// fewer random escapes. The lock-outs' count plays no part.
std::weak_ordering compareDepth(const Depth& a, const Depth& b);

// The depth of a level from its start along `winningKeys`, a shortest win (solve's); nothing when
// the level is not measurable (see measurable) or the keys do not win.
std::optional<Depth> measureDepth(const Maze& maze, const std::string& winningKeys);
// The same on the graph of the positions reachable from the level's start, and their fates.
std::optional<Depth> measureDepth(const Maze& maze, const PositionGraph& graph, const PositionFates& fates,
                                  const std::string& winningKeys);

// A level's traps and depth along one shortest win, measured on one table of its positions.
struct LevelMeasures {
    std::vector<TrapTurn> traps;
    Depth depth;
};
// Nothing when the level is not measurable or the keys do not win.
std::optional<LevelMeasures> measureLevel(const Maze& maze, const std::string& winningKeys);

// Whether a level defeats shallow play: no player looking up to `lookahead` turns ahead wins it, and
// none of the random games escapes.
bool defeatsShallowPlay(const Depth& depth, std::int32_t lookahead);

// "a player looking 3 turns ahead wins it: shallow", for people.
std::string lookaheadVerdict(const Depth& depth);
// "random play escapes in 12 of 1000 games; 37 positions lock Corvel out, and 2 turns of the win
// have a key into one", for people.
std::string depthDetails(const Depth& depth);
// Both, joined by "; ".
std::string describeDepth(const Depth& depth);
// "key 12 (d): a, w lock Corvel out", for people.
std::string describeLockOut(const TrapTurn& turn, const std::string& winningKeys);
