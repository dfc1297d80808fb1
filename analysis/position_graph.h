// Every turn between the (Corvel, Brugak) positions of a board in one table, and what each position
// leads to in the end: the ground the traps, the lock-outs and the models of players walk on.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "analysis/solver.h"
#include "analysis/turn_table.h"
#include "game/maze.h"

class PositionGraph {
public:
    // A position of the table; past the positions, what a key leads to when it is not one.
    using Node = std::uint32_t;
    static constexpr Node kEscapes = 0xFFFFFFFD;  // the turn wins
    static constexpr Node kCaught = 0xFFFFFFFE;   // the turn ends with the Brugak on Corvel
    static constexpr Node kRefused = 0xFFFFFFFF;  // a move into a wall: no turn at all
    static constexpr std::size_t kKeys = std::size(kSearchKeys);

    // The positions reachable from the level's start, numbered in the order a breadth-first search
    // reaches them: the start is node 0. Both pieces must start on the board.
    static PositionGraph reachableFrom(const Maze& maze);
    // Every position of the board, node hero cell x cells + Brugak cell (those where the two share
    // a cell too, which no turn leads to): for judging every pair of starts of a maze at once.
    static PositionGraph everyPosition(const Maze& maze);

    std::uint32_t size() const { return static_cast<std::uint32_t>(heroes_.size()); }
    static bool isPosition(Node n) { return n < kEscapes; }
    // Key `key` of kSearchKeys typed at `p`: the position it leads to, or kEscapes, kCaught, kRefused.
    Node leadsTo(Node p, std::size_t key) const { return targets_[p * kKeys + key]; }
    TurnTable::Cell hero(Node p) const { return heroes_[p]; }
    // The positions with a turn into `q`, once for each such turn.
    std::span<const Node> comingInto(Node q) const {
        return {sources_.data() + firstSource_[q], sources_.data() + firstSource_[q + 1]};
    }

private:
    PositionGraph() = default;
    void reverseTurns();

    std::vector<Node> targets_;             // kKeys per position, in key order
    std::vector<TurnTable::Cell> heroes_;   // Corvel's cell, by position
    std::vector<std::uint32_t> firstSource_;  // by position: where its sources start in sources_
    std::vector<Node> sources_;
};

// What each position of a graph leads to in the end, played as well as it can be.
struct PositionFates {
    static constexpr std::uint32_t kNever = 0xFFFFFFFF;

    // The turns of the shortest win from each position (1: a key escapes at once), or kNever.
    std::vector<std::uint32_t> turnsToWin;
    // The most turns Corvel can play from each position without being caught, or kNever when he
    // can avoid the Brugak for ever (by escaping, or by going round a loop the Brugak never closes).
    // 0: every key that plays gets him caught.
    std::vector<std::uint32_t> turnsAlive;

    explicit PositionFates(const PositionGraph& graph);

    bool winnable(PositionGraph::Node p) const { return turnsToWin[p] != kNever; }
    // A lock-out: Corvel can keep away from the Brugak for ever from here, but never escape.
    bool lockedOut(PositionGraph::Node p) const { return turnsToWin[p] == kNever && turnsAlive[p] == kNever; }
};
