// generate --method deep: the deepest pair of starts of a maze against measuring every pair, the cap
// on the win, what it tells while it searches, and what it refuses.
#include <gtest/gtest.h>

#include "analysis/deep_search.h"
#include "analysis/depth.h"
#include "analysis/generate_progress.h"
#include "analysis/maze_making.h"
#include "analysis/solver.h"
#include "game/level.h"
#include "game/level_text.h"

namespace {

GenerateRequest deepRequest(std::int32_t side, std::uint64_t seed, std::int64_t tries, std::int32_t maxKeys) {
    GenerateRequest request{side, side, seed, tries, GenerateMethod::Deep};
    request.maxKeys = maxKeys;
    return request;
}

Depth depthOf(const Maze& level) { return *measureDepth(level, solveLevel(level).keys); }

// One try judges one maze, the first the search method would draw: its level must be the deepest
// of all the maze's pairs of starts, however many of them the search turned away after a game or
// two, and there must be none when no pair has a win within the cap that needs the Brugak heeded.
TEST(DeepSearch, OneMazesLevelIsTheDeepestOfAllItsPairsOfStarts) {
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        const std::int32_t side = 4 + static_cast<std::int32_t>(seed % 2), maxKeys = seed % 3 == 0 ? 12 : 40;
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937_64 random(seed);
        Maze maze = randomMaze(random, side, side);
        std::optional<Depth> deepest;
        const auto cells = static_cast<std::int32_t>(maze.cells.size());
        for (std::int32_t hero = 0; hero < cells; ++hero) {
            for (std::int32_t monster = 0; monster < cells; ++monster) {
                if (hero == monster) continue;
                maze.startAt(placeOf(maze, hero), placeOf(maze, monster));
                const Solution solution = solveLevel(maze);
                if (!solution.winnable || static_cast<std::int32_t>(solution.keys.size()) > maxKeys || someShortestWalkWins(maze)) continue;
                const Depth depth = *measureDepth(maze, solution.keys);
                if (!deepest || std::is_gt(compareDepth(depth, *deepest))) deepest = depth;
            }
        }
        const auto level = searchForDepth(deepRequest(side, seed, 1, maxKeys), {});
        ASSERT_EQ(level.has_value(), deepest.has_value());
        if (!level) continue;
        EXPECT_EQ(level->maze.cells, maze.cells);
        EXPECT_TRUE(std::is_eq(compareDepth(depthOf(level->maze), *deepest)));
        EXPECT_LE(level->shortestWin, maxKeys);
    }
}

// What the search tells while it runs is the level it ends with, measured again from its file.
TEST(DeepSearch, TellsTheDepthOfTheLevelItWrites) {
    for (std::int32_t maxKeys : {10, 30}) {
        GenerateBest told;
        std::string toldLevel;
        const auto level = searchForDepth(deepRequest(6, 3, 60, maxKeys), [&](const GenerateStep& step) {
            told = step.best;
            toldLevel = step.best.level ? levelText(*step.best.level) : "";
            return true;
        });
        ASSERT_TRUE(level);
        Maze written;
        ASSERT_FALSE(written.loadFromText(levelText(level->maze), "deep.dat"));
        const Solution solution = solveLevel(written);
        EXPECT_EQ(static_cast<std::int32_t>(solution.keys.size()), level->shortestWin);
        EXPECT_LE(level->shortestWin, maxKeys);
        EXPECT_FALSE(someShortestWalkWins(written));
        EXPECT_TRUE(told.byDepth);
        EXPECT_EQ(told.shortestWin, level->shortestWin);
        EXPECT_EQ(told.lookahead, depthOf(written).lookahead);
        EXPECT_EQ(toldLevel, levelText(level->maze));
    }
}

// Given the same mazes to judge, it finds a deeper level than the search for the longest win.
TEST(DeepSearch, FindsADeeperLevelThanTheSearchForLength) {
    for (std::uint64_t seed : {1u, 2u}) {
        const auto deep = searchForDepth(deepRequest(6, seed, 200, 60), {});
        const auto longest = generateLevel(GenerateRequest{6, 6, seed, 200, GenerateMethod::Search});
        ASSERT_TRUE(deep && longest);
        EXPECT_TRUE(std::is_gt(compareDepth(depthOf(deep->maze), depthOf(longest->maze)))) << "seed " << seed;
    }
}

// What a deep level of a pack must be: within 30 keys on 6 x 6, no player looking 12 turns ahead
// wins it, nor any random game. A few hundred mazes give one, whatever the seed.
TEST(DeepSearch, FindsLevelsThatDefeatShallowPlayInAFewHundredMazes) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        const auto level = searchForDepth(deepRequest(6, seed, 300, 30), {});
        ASSERT_TRUE(level);
        EXPECT_TRUE(defeatsShallowPlay(depthOf(level->maze), 12)) << "seed " << seed;
    }
}

// Without --tries or --seconds the deep method does the same work as the others, counted in
// positions searched: the run ends by itself, and the mazes it judged, given as tries, make its
// level again.
TEST(DeepSearch, TheDefaultWorkEndsAndItsTriesMakeTheSameLevelAgain) {
    // Far more mazes than the default's work judges on these boards; a run not bounded by its
    // work is ended here.
    constexpr std::int64_t kFarMoreMazes = 20000;
    for (std::int32_t side : {4, 8}) {
        SCOPED_TRACE(testing::Message() << side << " x " << side);
        GenerateRequest request = deepRequest(side, 3, 0, kDefaultMaxKeys);
        boundGenerate(request, std::nullopt, false);
        GenerateStep last;
        const auto level = generateLevel(request, [&](const GenerateStep& step) {
            last = step;
            return step.tried < kFarMoreMazes;
        });
        ASSERT_TRUE(level);
        EXPECT_LT(last.tried, kFarMoreMazes);
        EXPECT_GE(last.positions, request.positions);
        const auto again = generateLevel(deepRequest(side, 3, last.tried, kDefaultMaxKeys));
        ASSERT_TRUE(again);
        EXPECT_EQ(levelText(again->maze), levelText(level->maze));
    }
}

TEST(DeepSearch, RefusesBoardsItCannotMeasureAndCapsOutOfRange) {
    EXPECT_EQ(deepSearchFault(deepRequest(32, 1, 1, 100)), std::nullopt);
    EXPECT_EQ(generateRequestFault(GenerateRequest{33, 32, 1, 1, GenerateMethod::Deep}),
              "--method deep measures boards of up to 1024 cells, and 33 by 32 has 1056");
    EXPECT_EQ(generateRequestFault(GenerateRequest{33, 32, 1, 1, GenerateMethod::Search}), std::nullopt);
    for (std::int32_t maxKeys : {0, -1})
        EXPECT_EQ(deepSearchFault(deepRequest(6, 1, 1, maxKeys)), "the cap on the shortest win must be from 1 to 1048576 keys");
    EXPECT_FALSE(generateLevel(GenerateRequest{33, 32, 1, 1, GenerateMethod::Deep}));
    // A win of one key is a step to the exit, which a walk that ignores the Brugak takes too.
    EXPECT_FALSE(generateLevel(deepRequest(5, 1, 20, 1)));
}

TEST(DeepSearch, ItsProgressTellsTheDeepestLevelSoFar) {
    struct Case {
        std::int64_t tried, tries;
        GenerateBest best;
        std::string text;
    } cases[] = {
        {120, 2000, GenerateBest{30, true, 14, nullptr},
         "120 mazes judged of 2000, deepest so far 30 keys, won by a player looking 14 turns ahead, about 16 s left"},
        {5, 2000, GenerateBest{0, true, std::nullopt, nullptr}, "5 mazes judged of 2000, no level yet, about 7 min left"},
        {5, 10, GenerateBest{140, true, std::nullopt, nullptr},
         "5 mazes judged of 10, deepest so far 140 keys, won by no player looking up to 100 turns ahead, about 1 s left"},
        {5, 10, GenerateBest{76, false, std::nullopt, nullptr}, "5 mazes judged of 10, longest shortest win so far 76 keys, about 1 s left"},
    };
    for (const Case& c : cases) {
        GenerateRequest request;
        boundGenerate(request, c.tries, false);
        EXPECT_EQ(generateProgressText(request, GenerateStep{c.tried, 0, c.best}, 1, std::nullopt), c.text);
    }
}

}  // namespace
