// The level shipped with the game: the same file in both places, the window's size, and a deep puzzle.
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/depth.h"
#include "analysis/generator.h"
#include "analysis/solver.h"
#include "game/level.h"
#include "tests/tool_runner.h"

namespace {

// The window opens just large enough for a 6 x 7 board; a level of the pack's depth wins within 100 keys.
constexpr Position kWindowBoard{6, 7};
constexpr std::size_t kLongestWin = 100;

TEST(BundledLevel, IsADeepPuzzleThatFillsTheWindowAsItOpens) {
    const std::string bytes = slurp(CORVEL_SOURCE_DIR "/GameData.dat");
    EXPECT_EQ(bytes, slurp(CORVEL_SOURCE_DIR "/tests/levels/bundled.dat"));
    Maze maze;
    ASSERT_FALSE(maze.loadFromText(bytes, "GameData.dat"));
    EXPECT_EQ(maze.size, kWindowBoard);
    Solution solution = solveLevel(maze);
    ASSERT_TRUE(solution.winnable);
    EXPECT_LE(solution.keys.size(), kLongestWin);
    EXPECT_FALSE(someShortestWalkWins(maze));
    // Neither a player looking 12 turns ahead nor a random game wins it.
    const auto depth = measureDepth(maze, solution.keys);
    ASSERT_TRUE(depth);
    EXPECT_TRUE(defeatsShallowPlay(*depth, kDeepLookahead)) << describeDepth(*depth);
}

TEST(BundledLevel, NeitherDiscCoversTheExitGapAtTheStart) {
    Maze maze;
    ASSERT_FALSE(maze.loadFromText(slurp(CORVEL_SOURCE_DIR "/GameData.dat"), "GameData.dat"));
    // The exit lies just outside the board; the gap is in the wall of the board cell beside it.
    ASSERT_FALSE(maze.contains(maze.exitPos));
    const Position gapCell{std::clamp(maze.exitPos.x, 0, maze.size.x - 1), std::clamp(maze.exitPos.y, 0, maze.size.y - 1)};
    EXPECT_NE(maze.heroStart, gapCell);
    EXPECT_NE(maze.monsterStart, gapCell);
}

}  // namespace
