// generate's methods given the same processor time (a minute by default, or CORVEL_BENCH_SECONDS):
// the longest shortest win each finds on 6 x 7, 8 x 8 and 10 x 10 boards, and on 6 x 6, 7 x 7 and
// 8 x 8 boards how deep their levels are and how soon each first finds one that neither a player
// looking 12 turns ahead nor any random game wins in at most 100 keys.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "analysis/depth.h"
#include "analysis/generator.h"
#include "analysis/player_models.h"
#include "analysis/solver.h"
#include "bench/bench_methods.h"

namespace {

// This thread's processor time: a busy machine slows the clock on the wall, not this one.
double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double budgetSeconds() {
    const char* text = std::getenv("CORVEL_BENCH_SECONDS");
    const double seconds = text ? std::atof(text) : 0;
    return seconds > 0 ? seconds : 60;
}

// Arg 0: width; Arg 1: height; Arg 2: 0 random, 1 search, 2 deep.
void BestWinInTheSameTime(benchmark::State& state) {
    GenerateRequest request{static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)), 1,
                            std::int64_t{1} << 40, methodOf(state.range(2))};
    const double budget = budgetSeconds();
    std::int64_t mazes = 0;
    std::int32_t win = 0;
    for (auto _ : state) {
        const double start = processorSeconds();
        auto level = generateLevel(request, [&](const GenerateStep& step) {
            mazes = step.tried;
            return processorSeconds() - start < budget;
        });
        win = level ? level->shortestWin : 0;
    }
    state.counters["longestWin"] = win;
    state.counters["mazes"] = static_cast<double>(mazes);
    state.counters["mazes/s"] = static_cast<double>(mazes) / budget;
}

// The level the pack's deeper levels must be: no player looking this far ahead wins it, nor any
// random game, and its win takes at most kDefaultMaxKeys keys.
constexpr std::int32_t kDeepLookahead12 = 12;

// Arg 0: side; Arg 1: 1 search, 2 deep. Each new best level is measured on the way, the measuring
// left out of the method's time.
void DepthInTheSameTime(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    const GenerateRequest request{side, side, 1, std::int64_t{1} << 40, methodOf(state.range(1))};
    const double budget = budgetSeconds();
    std::optional<Depth> depth;
    double measuring = 0, firstDeepEnough = -1;
    std::int32_t win = 0;
    for (auto _ : state) {
        const double start = processorSeconds();
        Maze measured;
        generateLevel(request, [&](const GenerateStep& step) {
            const GenerateBest& best = step.best;
            const double now = processorSeconds();
            if (best.level && (best.level->cells != measured.cells || best.level->heroStart != measured.heroStart ||
                               best.level->monsterStart != measured.monsterStart)) {
                measured = *best.level;
                win = best.shortestWin;
                depth = measureDepth(measured, solveLevel(measured).keys);
                if (firstDeepEnough < 0 && depth && win <= kDefaultMaxKeys && defeatsShallowPlay(*depth, kDeepLookahead12))
                    firstDeepEnough = now - start - measuring;
            }
            measuring += processorSeconds() - now;
            return processorSeconds() - start - measuring < budget;
        });
    }
    state.counters["win"] = win;
    state.counters["lookahead"] = depth ? depth->lookahead.value_or(kMostLookahead + 1) : 0;
    state.counters["lockOutTurns"] = depth ? static_cast<double>(depth->lockOutTurns.size()) : 0;
    state.counters["randomEscapes"] = depth ? depth->randomEscapes : 0;
    state.counters["secondsTo12"] = firstDeepEnough;
}

}  // namespace

BENCHMARK(BestWinInTheSameTime)
    ->ArgNames({"width", "height", "search"})
    ->Args({6, 7, 0})->Args({6, 7, 1})->Args({8, 8, 0})->Args({8, 8, 1})->Args({10, 10, 0})->Args({10, 10, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
// The search for the longest win is the baseline; deep is the third method.
BENCHMARK(DepthInTheSameTime)
    ->ArgNames({"side", "method"})
    ->ArgsProduct({{6, 7, 8}, {1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
