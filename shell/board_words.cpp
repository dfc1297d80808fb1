// The board in words, from the game the window plays.
#include "shell/board_words.h"

#include "game/directions.h"
#include "game/rules.h"
#include "shell/game_shell.h"

namespace {

// "Corvel can go down, left.", or the walls when he can go nowhere.
std::string waysOut() {
    std::string ways;
    for (const Direction& d : kDirections) {
        if (!heroMoveTarget(theMaze, theMaze.heroPos, d.key)) continue;
        ways += (ways.empty() ? " Corvel can go " : ", ") + std::string(d.name);
    }
    return ways.empty() ? " Walls all round Corvel." : ways + ".";
}

}  // namespace

std::string boardInWords() {
    if (!levelLoaded) return {};
    std::string words = "Corvel at " + describe(theMaze.heroPos) + ", the Brugak at " + describe(theMaze.monsterPos) +
                        ", the exit at " + describe(theMaze.exitPos) + ".";
    if (gameStatus == Playing) return words + waysOut();
    return words + (gameStatus == Caught ? " Corvel has died." : " Corvel has escaped.");
}
