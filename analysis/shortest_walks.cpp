// Walking a shortest path to the exit and ignoring the Brugak: the test of a level that is no puzzle.
#include "analysis/shortest_walks.h"

#include "analysis/exit_distance.h"
#include "game/directions.h"

void ShortestWalks::reset(const Maze& maze) {
    maze_ = &maze;
    index_ = PositionIndex(maze);
    stepsToExit_ = heroStepsToExit(maze);
    if (answers_.size() != index_.count()) {
        answers_.assign(static_cast<std::size_t>(index_.count()), kNotAsked);
    } else {
        for (std::uint32_t p : answered_) answers_[p] = kNotAsked;
    }
    answered_.clear();
}

std::int32_t ShortestWalks::stepsAt(Position p) const {
    return p == maze_->exitPos ? 0 : stepsToExit_[static_cast<std::size_t>(maze_->cellIndex(p.x, p.y))];
}

void ShortestWalks::settle(std::uint32_t position, Answer answer) {
    answers_[position] = answer;
    answered_.push_back(position);
}

bool ShortestWalks::win(Position hero, Position monster) {
    const std::uint32_t start = index_.of(*maze_, hero, monster);
    if (answers_[start] == kNotAsked) walk_.assign(1, Walk{{hero, monster, Playing}, start, 0});
    // Depth first: a position is answered once all its moves toward the exit are, or as soon as
    // one wins, and then so do all the positions the walk passed on its way there.
    while (!walk_.empty()) {
        Walk& at = walk_.back();
        if (at.side == std::size(kDirections)) {
            settle(at.position, kLoses);
            walk_.pop_back();
            continue;
        }
        const char key = kDirections[at.side++].key;
        const auto to = heroMoveTarget(*maze_, at.turn.hero, key);
        if (!to || stepsAt(*to) != stepsAt(at.turn.hero) - 1) continue;
        const TurnState next = nextTurn(*maze_, at.turn, key);
        bool won = next.status == Escaped;
        if (next.status == Playing) {
            const std::uint32_t p = index_.of(*maze_, next.hero, next.monster);
            won = answers_[p] == kWins;
            if (answers_[p] == kNotAsked) walk_.push_back(Walk{next, p, 0});
        }
        if (!won) continue;
        for (const Walk& passed : walk_) settle(passed.position, kWins);
        walk_.clear();
    }
    return answers_[start] == kWins;
}
