// Whether walking a shortest path to the exit while ignoring the Brugak wins, from one start pair
// or from every start pair of a maze.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/position_index.h"
#include "game/maze.h"
#include "game/rules.h"

// Walks that take only moves toward the exit, played with the Brugak's answers. Each position's
// answer is kept until the next maze, because the walks from different start pairs soon meet:
// asking every start pair of a maze then costs one visit of each position at most, where walking
// each afresh cost a pass over the board for each, and on a corridor nearly every pair is asked.
// Memory: a byte for each position of the board.
class ShortestWalks {
public:
    // Takes a maze, which must outlive the questions about it, and forgets the last one's answers
    // at the cost of what finding them took.
    void reset(const Maze& maze);
    // Whether some such walk wins with Corvel on `hero` and the Brugak on `monster`, cells of the maze.
    bool win(Position hero, Position monster);
    // The positions answered since the last reset: the work the walks took.
    std::int64_t answered() const { return static_cast<std::int64_t>(answered_.size()); }

private:
    enum Answer : std::uint8_t { kNotAsked, kWins, kLoses };
    struct Walk {
        TurnState turn{};
        std::uint32_t position = 0;
        std::uint8_t side = 0;  // the next of kDirections to try from it
    };

    std::int32_t stepsAt(Position p) const;
    void settle(std::uint32_t position, Answer answer);

    const Maze* maze_ = nullptr;
    PositionIndex index_{1};
    std::vector<std::int32_t> stepsToExit_;  // by cell, -1 where the exit cannot be reached
    std::vector<Answer> answers_;            // by position
    std::vector<std::uint32_t> answered_;    // the positions answered, to forget them cheaply
    std::vector<Walk> walk_;
};
