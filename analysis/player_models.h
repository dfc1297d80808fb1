// Models of players over a level's positions: a player who looks a few turns ahead, random play
// that never walks into the Brugak at once, and the lock-outs that neither of them sees coming.
//
// The words every model here plays by:
// - A turn is one key that plays by the game's own rules (game/rules, through the turn tables): a
//   move through a side open in Corvel's cell, or f, which waits. A move into a wall is no turn,
//   and no model ever types one.
// - Caught: the turn ends with the Brugak on Corvel's cell. Escaping: the turn ends on the exit.
// - A position is where Corvel and the Brugak stand between two turns.
// - The key order is kSearchKeys': w, a, s, d, f.
// - L is the shortest win: the fewest turns that escape from where the player starts.
// - A cell's distance to the exit is heroStepsToExit's: Corvel's moves from it to the exit, each
//   through a side open in the cell he leaves, the Brugak ignored. A cell from which no moves reach
//   the exit is farther than any other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/position_graph.h"
#include "game/maze.h"

// The player looking k turns ahead gives up after this many turns for each key of the shortest win.
inline constexpr std::int64_t kLookaheadTurnsPerWinKey = 5;
// The largest k tried when looking for the smallest that wins: the wins of the levels worth measuring
// are shorter (a player with k = L wins at once), and a longer one costs no more than this many games.
inline constexpr std::int32_t kMostLookahead = 100;
// Random play: this many playouts, each ending after this many turns for each key of the shortest win.
inline constexpr std::int32_t kRandomPlayouts = 1000;
inline constexpr std::int64_t kPlayoutTurnsPerWinKey = 10;

class PlayerModels {
public:
    using Node = PositionGraph::Node;

    // Both must outlive the models.
    PlayerModels(const Maze& maze, const PositionGraph& graph, const PositionFates& fates);

    // The player looking k turns ahead (k >= 1), from `start`. Before each turn:
    // 1. If a win of at most k turns starts here, it sees it and plays it to the exit: it wins.
    // 2. Otherwise it looks at the keys that play and do not get Corvel caught in this turn. It keeps
    //    to those after which some k - 1 turns more can be played without being caught; when none
    //    can, to those after which the most turns can (it puts off what it sees coming). When every
    //    key gets Corvel caught at once, he is caught: it loses.
    // 3. Of the keys kept it takes the one leading to the position it has visited least (each time
    //    it stood on a position counts, the start's first time too), then the one leaving Corvel's
    //    cell nearest the exit, then the first in the key order.
    // It loses when it has played `turnsAllowed` turns without seeing a win. (It also stops, lost,
    // at a position from which no win is left: whatever it did next, it could not escape.) The win
    // it plays out is a shortest one: at each turn the first key in the key order that escapes or
    // comes a turn nearer the exit. With `typed`, the keys of a game it wins are written there.
    bool lookingAheadWins(Node start, std::int32_t k, std::int64_t turnsAllowed, std::string* typed = nullptr);

    // The smallest k from 1 to kMostLookahead for which the player looking k turns ahead wins from
    // `start` within kLookaheadTurnsPerWinKey x L turns, or nothing when none does. It is at most L:
    // the player looking L turns ahead sees a whole win before its first turn. The ks below `from`
    // are taken to lose (see shallowerWins) and are not played again.
    std::optional<std::int32_t> lookahead(Node start, std::int32_t from = 1);
    // Whether a player looking fewer than k turns ahead wins from `start`, in the turns lookahead
    // allows: the highest k first, the likeliest to win, so that a search that wants nothing
    // shallower than k hears no soon.
    bool shallowerWins(Node start, std::int32_t k);

    // Random play from `start`: `playouts` games in which each turn's key is drawn evenly from the
    // keys that play and do not get Corvel caught in that turn (one that escapes among them). A game
    // escapes, or ends when every key that plays gets Corvel caught, or after `turnsAllowed` turns.
    // Game i draws from SplitMix64 seeded with i, one draw a turn, the choice of n keys being
    // SplitMix64::below(n). Returns the games that escape. (A game that reaches a position from
    // which no win is left is ended there: it could not escape.)
    std::int32_t randomEscapes(Node start, std::int32_t playouts, std::int64_t turnsAllowed) const;

    // The positions of the graph that are lock-outs (PositionFates::lockedOut).
    std::int64_t lockOuts() const;

    // The turns the games played so far have taken: the work the models did, for a search that
    // counts its work.
    std::int64_t turnsPlayed() const { return turnsPlayed_; }

private:
    struct Choice;
    std::int64_t lookaheadTurns(Node start) const;
    std::string keysOfShortestWin(Node at) const;
    Choice bestKey(Node at, std::int32_t k) const;
    void visit(Node p);

    const PositionGraph& graph_;
    const PositionFates& fates_;
    std::vector<std::int32_t> exitSteps_;  // by cell, -1 where the exit cannot be reached
    // How often the player of the current game stood on each position: counts of an older game
    // (an older stamp) are read as 0, so a game starts without clearing them.
    std::vector<std::uint32_t> visits_, visitStamps_;
    std::uint32_t stamp_ = 0;
    // A tally of the work, no part of what the models answer: random play, which answers the
    // same whatever it has played before, counts too.
    mutable std::int64_t turnsPlayed_ = 0;
};
