// The game in progress kept as its level's bytes and its turns.
#include "shell/turn_history.h"

#include <utility>

#include "game/rules.h"
#include "shell/game_shell.h"

namespace {

// The Brugak's two steps of the turn just played, found by its own step rule toward where Corvel
// now stands; when they do not end where it stands, it took no steps (Corvel escaped first).
BrugakSteps stepsOfTurn(Position from) {
    const Position first = monsterStepFrom(theMaze, from, theMaze.heroPos);
    const Position second = monsterStepFrom(theMaze, first, theMaze.heroPos);
    if (second != theMaze.monsterPos) return {from, from, from};
    return {from, first, second};
}

}  // namespace

void TurnHistory::start(std::string_view bytes, std::string name) {
    bytes_.assign(bytes);
    name_ = std::move(name);
    inPlay_ = true;
    played_.clear();
    undone_.clear();
    lastSteps_ = {theMaze.monsterPos, theMaze.monsterPos, theMaze.monsterPos};
}

bool TurnHistory::playTurn(Window& window, int ch) {
    const std::int32_t before = turnsPlayed;
    const Position brugak = theMaze.monsterPos;
    handleTypedCharacter(window, ch);
    if (turnsPlayed == before) return false;
    lastSteps_ = stepsOfTurn(brugak);
    return true;
}

void TurnHistory::type(Window& window, int ch) {
    if (!playTurn(window, ch) || !inPlay_) return;
    played_.push_back(ch);
    undone_.clear();
}

bool TurnHistory::undo(Window& window) {
    if (played_.empty()) return false;
    undone_.push_back(played_.back());
    replay(window, played_.size() - 1);
    return true;
}

bool TurnHistory::redo(Window& window) {
    if (undone_.empty()) return false;
    const int ch = undone_.back();
    undone_.pop_back();
    playTurn(window, ch);
    played_.push_back(ch);
    return true;
}

bool TurnHistory::restart(Window& window) {
    if (!inPlay_) return false;
    undone_.insert(undone_.end(), played_.rbegin(), played_.rend());
    replay(window, 0);
    return true;
}

void TurnHistory::replay(Window& window, std::size_t turns) {
    played_.resize(turns);
    // The bytes were accepted when the level started, so they are accepted again, and the game
    // starts as New Game starts it: no box, no end shown, no turn counted.
    newGameFromText(window, bytes_, name_, LevelSource::Link);
    lastSteps_ = {theMaze.monsterPos, theMaze.monsterPos, theMaze.monsterPos};
    for (const int ch : played_) playTurn(window, ch);
}
