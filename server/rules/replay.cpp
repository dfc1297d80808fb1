// Replaying a result's keys with the game's rules.
#include "server/rules/replay.h"

#include "game/rules.h"

namespace {

// Messages count keys from 1, so index 0 is "key 1".
std::string keyNumber(std::size_t index) { return "key " + std::to_string(index + 1); }

}  // namespace

std::variant<PlayedResult, std::string> replayResult(const Maze& maze, std::string_view keys) {
    if (keys.empty()) return std::string("there are no keys: a result is the keys that ended a game");
    TurnState state{maze.heroStart, maze.monsterStart, Playing};
    std::int64_t turns = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const char key = keys[i];
        if (kResultKeys.find(key) == std::string_view::npos)
            return keyNumber(i) + " is not one of the keys " + std::string(kResultKeys);
        // This is checked before the key is played, so any key after the one that ended the game
        // is refused. The message names the ending key in 1-based terms: for i = 5, "key 6 comes
        // after the game ended at key 5".
        if (state.status != Playing)
            return keyNumber(i) + " comes after the game ended at key " + std::to_string(i) +
                   ": a result ends at its last key";
        // isTurn is asked about the hero's position before the move. nextTurn still runs for every
        // key, whether or not it counted as a turn.
        if (isTurn(maze, state.hero, key)) ++turns;
        state = nextTurn(maze, state, key);
    }
    if (state.status == Playing)
        return "the game is still on after the last key: a result ends with Corvel escaped or caught";
    return PlayedResult{state.status, turns};
}
