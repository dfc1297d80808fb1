// The gallery's replay of a result: what it costs a key, against the game's own turns over the same
// keys with no checks (the replay adds the key's check, whether it is a turn, and the end's check).
#include <benchmark/benchmark.h>

#include <string>

#include "game/level.h"
#include "game/rules.h"
#include "server/rules/replay.h"

namespace {

// A corridor 64 cells long, the Brugak shut in at its right end, the exit off its left: back and
// forth along it is a game as long as wished, and two steps left end it.
Maze corridor() {
    std::string text = "64 1\n1 0\n63 0\n-1 0\n";
    for (int x = 0; x < 64; ++x) text += x < 63 ? "12\n" : "0\n";
    Maze maze;
    maze.loadFromText(text, "corridor");
    return maze;
}

std::string winningKeys(std::int64_t count) {
    std::string keys;
    for (std::int64_t i = 0; i + 2 < count; i += 2) keys += "da";
    return keys + "aa";
}

void GameTurns(benchmark::State& state) {
    const Maze maze = corridor();
    const std::string keys = winningKeys(state.range(0));
    for (auto _ : state) {
        TurnState turn{maze.heroStart, maze.monsterStart, Playing};
        for (char key : keys) turn = nextTurn(maze, turn, key);
        benchmark::DoNotOptimize(turn);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}

void ReplayResult(benchmark::State& state) {
    const Maze maze = corridor();
    const std::string keys = winningKeys(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(replayResult(maze, keys));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}

}  // namespace

BENCHMARK(GameTurns)->Arg(100)->Arg(10'000)->Arg(1'000'000);
BENCHMARK(ReplayResult)->Arg(100)->Arg(10'000)->Arg(1'000'000);
