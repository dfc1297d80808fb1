// The game in progress kept as its level's bytes and the turns played on them, so that a front-end
// can take turns back, play them again, or start over, always through the game's own rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/maze.h"
#include "shell/platform.h"

// Where the Brugak stood before a turn, after its first step and after its second: all three the
// same when it did not move (it could not, or Corvel escaped or walked into it first).
struct BrugakSteps {
    Position from, first, second;
};

class TurnHistory {
public:
    // A level was accepted from these bytes, under this name: its game starts with no turns.
    void start(std::string_view bytes, std::string name);
    // One typed character, as the window's keys type it (handleTypedCharacter). A turn it passes is
    // kept, and the turns taken back can then no longer be played again.
    void type(Window& window, int ch);
    // The last turn taken back: the game is played again from the level's bytes up to the turn
    // before it, so it stands where the window's own keys took it. False when there is none.
    bool undo(Window& window);
    // The last turn taken back played again. False when there is none.
    bool redo(Window& window);
    // The level played again from its bytes, with no turn; every turn can then be played again.
    // False when no level is in play.
    bool restart(Window& window);

    // The turns taken back that redo can play again.
    std::size_t undoneTurns() const { return undone_.size(); }
    // The keys of the game in progress, one a turn: a finished game's line of play.
    const std::vector<int>& playedKeys() const { return played_; }
    // The Brugak's steps in the last turn of the game in progress (none before its first turn).
    const BrugakSteps& lastBrugakSteps() const { return lastSteps_; }

private:
    // One typed character through the window's keys; true when it passed a turn, whose Brugak's
    // steps are then kept.
    bool playTurn(Window& window, int ch);
    // The level afresh from its bytes, then `turns` of the keys played.
    void replay(Window& window, std::size_t turns);

    std::string bytes_;
    std::string name_;
    bool inPlay_ = false;
    std::vector<int> played_;
    std::vector<int> undone_;  // the last taken back last
    BrugakSteps lastSteps_;
};
