// The generator: well-formed random mazes, the all-starts search against the solver, repeatability.
#include <gtest/gtest.h>

#include "analysis/difficulty.h"
#include "analysis/generate_progress.h"
#include "analysis/generator.h"
#include "analysis/position_index.h"
#include "game/directions.h"
#include "analysis/solver.h"
#include "game/level.h"
#include "game/level_text.h"
#include "game/rules.h"
#include "tests/level_fixtures.h"
#include "tests/maze_expectations.h"

namespace {

TEST(Generator, RandomMazesHaveAgreeingWallsAndOneGapToTheExit) {
    std::mt19937_64 random(7);
    for (Position size : {Position{1, 2}, Position{2, 1}, Position{6, 7}, Position{13, 4}}) {
        for (int round = 0; round < 50; ++round) {
            SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " round " << round);
            expectWellFormed(randomMaze(random, size.x, size.y));
        }
    }
}

TEST(Generator, OneSearchFromTheWinsAgreesWithTheSolverForEveryStart) {
    std::mt19937_64 random(11);
    for (int round = 0; round < 12; ++round) {
        Maze maze = randomMaze(random, 2 + round % 3, 2 + round % 4);
        const auto cells = static_cast<std::int32_t>(maze.cells.size());
        std::vector<std::int32_t> wins = shortestWinsFromEveryStart(maze);
        const PositionIndex index(maze);
        for (std::int32_t hero = 0; hero < cells; ++hero) {
            for (std::int32_t monster = 0; monster < cells; ++monster) {
                maze.heroStart = {hero % maze.size.x, hero / maze.size.x};
                maze.monsterStart = {monster % maze.size.x, monster / maze.size.x};
                Solution solution = solveLevel(maze);
                EXPECT_EQ(wins[index.of(static_cast<std::uint32_t>(hero), static_cast<std::uint32_t>(monster))],
                          static_cast<std::int32_t>(solution.keys.size()))
                    << "round " << round << " hero " << hero << " Brugak " << monster;
            }
        }
    }
}

// A corridor of five cells with the exit beyond its right end.
class Corridor : public testing::Test {
protected:
    Maze maze = corridor();
};

TEST_F(Corridor, AWalkThatOutrunsTheBrugakWins) {
    maze.heroStart = {3, 0};
    maze.monsterStart = {0, 0};
    EXPECT_TRUE(someShortestWalkWins(maze));
}

TEST_F(Corridor, AWalkStraightIntoTheBrugakDoesNot) {
    maze.heroStart = {0, 0};
    maze.monsterStart = {3, 0};
    EXPECT_FALSE(someShortestWalkWins(maze));
}

constexpr GenerateMethod kMethods[] = {GenerateMethod::Search, GenerateMethod::Random, GenerateMethod::Deep};

// Corvel two cells ahead of the Brugak: stepping back or waiting gets him caught, at both turns.
TEST_F(Corridor, BothTurnsOfTheWinAreTraps) {
    maze.heroStart = {3, 0};
    maze.monsterStart = {0, 0};
    EXPECT_EQ(findTraps(maze, "dd"), (std::vector<TrapTurn>{{1, "af"}, {2, "af"}}));
    EXPECT_EQ(countTraps(maze, "d"), std::nullopt);  // does not win
    EXPECT_EQ(countTraps(maze, "ddd"), std::nullopt);  // goes on after the win
}

// The trap turns, found from one table of every position, agree with solving each other key's
// position on its own, on random levels of several sizes.
TEST(Traps, AgreeWithSolvingEveryOtherKeysPosition) {
    int compared = 0;
    for (std::uint64_t seed : {21u, 22u, 23u}) {
        std::mt19937_64 random(seed);
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
            Maze maze = randomMaze(random, 3 + round % 3, 3 + round % 4);
            const auto cells = static_cast<std::int32_t>(maze.cells.size());
            maze.heroStart = placeOf(maze, static_cast<std::int32_t>(random() % static_cast<std::uint64_t>(cells)));
            maze.monsterStart = placeOf(maze, static_cast<std::int32_t>(random() % static_cast<std::uint64_t>(cells)));
            if (maze.heroStart == maze.monsterStart) continue;
            const Solution solution = solveLevel(maze);
            if (!solution.winnable) continue;
            std::vector<TrapTurn> expected;
            TurnState state{maze.heroStart, maze.monsterStart, Playing};
            for (std::size_t i = 0; i < solution.keys.size(); ++i) {
                TrapTurn trap{static_cast<std::int32_t>(i + 1), {}};
                for (char other : kTrapKeyOrder) {
                    const TurnState to = nextTurn(maze, state, other);
                    if (other == solution.keys[i] || !isTurn(maze, state.hero, other) || to.status == Escaped) continue;
                    Maze from = maze;
                    from.heroStart = to.hero;
                    from.monsterStart = to.monster;
                    if (to.status == Caught || !solveLevel(from).winnable) trap.keys += other;
                }
                if (!trap.keys.empty()) expected.push_back(trap);
                state = nextTurn(maze, state, solution.keys[i]);
            }
            EXPECT_EQ(findTraps(maze, solution.keys), expected);
            EXPECT_EQ(countTraps(maze, solution.keys), static_cast<std::int32_t>(expected.size()));
            ++compared;
        }
    }
    // Rounds whose starts share a cell or cannot win are skipped (33 of these 60): the rest must
    // still be enough to show anything.
    EXPECT_GE(compared, 20) << "of 60 rounds";
}

TEST(Traps, NameTheTurnTheKeyAndTheKeysThatLose) {
    EXPECT_EQ(describeTrap({27, "aw"}, std::string(26, 'f') + "d"), "key 27 (d): a, w lose");
    EXPECT_EQ(describeTrap({1, "f"}, "s"), "key 1 (s): f loses");
}

TEST(Generator, TheSameSeedAndTriesGiveTheSameLevel) {
    for (GenerateMethod method : kMethods) {
        GenerateRequest request{6, 7, 42, 30, method};
        auto first = generateLevel(request);
        auto again = generateLevel(request);
        ASSERT_TRUE(first && again);
        EXPECT_EQ(levelText(first->maze), levelText(again->maze));
        request.seed = 43;
        auto other = generateLevel(request);
        ASSERT_TRUE(other);
        EXPECT_NE(levelText(first->maze), levelText(other->maze));
    }
}

TEST(Generator, TheLevelWrittenIsTheOneJudged) {
    for (GenerateMethod method : kMethods) {
        // The deep method measures boards of up to 1024 cells, every pair of starts at once.
        const GenerateRequest large = method == GenerateMethod::Deep ? GenerateRequest{16, 16, 5, 1, method} : GenerateRequest{36, 30, 5, 10, method};
        for (GenerateRequest request : {GenerateRequest{6, 7, 5, 20, method}, large}) {
            SCOPED_TRACE(testing::Message() << request.width << "x" << request.height << " method " << static_cast<int>(method));
            auto level = generateLevel(request);
            ASSERT_TRUE(level);
            Maze loaded;
            ASSERT_FALSE(loaded.loadFromText(levelText(level->maze), "generated"));
            expectWellFormed(loaded);
            EXPECT_TRUE(isConnected(loaded));
            Solution solution = solveLevel(loaded);
            ASSERT_TRUE(solution.winnable);
            EXPECT_EQ(static_cast<std::int32_t>(solution.keys.size()), level->shortestWin);
            EXPECT_FALSE(someShortestWalkWins(loaded));
        }
    }
}

// The search's steps: walls stay in agreement, the board in one piece, the starts on it and apart,
// also on boards where hardly any wall can change (a corridor of two cells).
TEST(Generator, ChangesKeepTheMazeWellFormedAndInOnePiece) {
    std::mt19937_64 random(3);
    for (Position size : {Position{1, 2}, Position{2, 1}, Position{1, 5}, Position{3, 3}, Position{6, 7}, Position{13, 4}}) {
        Maze maze = randomMaze(random, size.x, size.y);
        maze.monsterStart = maze.monsterPos = {size.x - 1, size.y - 1};
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " step " << step);
            changeMaze(maze, random, true);
            expectWellFormed(maze);
            ASSERT_TRUE(isConnected(maze));
            ASSERT_TRUE(maze.contains(maze.heroStart) && maze.contains(maze.monsterStart));
            ASSERT_NE(maze.heroStart, maze.monsterStart);
        }
    }
}

TEST(Generator, ClosingTheOnlyLinkOfTwoHalvesIsNotAllowed) {
    Maze maze;
    maze.size = {2, 1};
    maze.cells = {kOpenRight, kOpenLeft};
    EXPECT_TRUE(isConnected(maze));
    maze.cells = {kOpenUp, kOpenDown};
    EXPECT_FALSE(isConnected(maze));
}

// A search stopped early (as a time limit does) ends with the level of a run given just that
// many tries, so the tries it reports make the level again.
TEST(Generator, ASearchStoppedEarlyGivesTheLevelOfThatManyTries) {
    for (GenerateMethod method : kMethods) {
        const GenerateRequest whole{6, 7, 8, 200, method};
        auto stopped = generateLevel(whole, [](const GenerateStep& step) { return step.tried < 80; });
        auto shorter = generateLevel(GenerateRequest{6, 7, 8, 80, method});
        ASSERT_TRUE(stopped && shorter);
        EXPECT_EQ(levelText(stopped->maze), levelText(shorter->maze));
    }
}

// The searching generator is there to find harder levels than drawing random mazes does.
TEST(Generator, TheSearchFindsALongerWinThanRandomMazesWithTheSameTries) {
    auto searched = generateLevel(GenerateRequest{6, 7, 1, 600, GenerateMethod::Search});
    auto drawn = generateLevel(GenerateRequest{6, 7, 1, 600, GenerateMethod::Random});
    ASSERT_TRUE(searched && drawn);
    EXPECT_GT(searched->shortestWin, drawn->shortestWin);
}

// Every method refuses them, in the board's own words.
TEST(Generator, RefusesBoardsOutsideItsSizes) {
    for (GenerateMethod method : kMethods) {
        for (auto [w, h] : {std::pair{0, 5}, std::pair{1, 1}, std::pair{-3, -3}, std::pair{65, 64}, std::pair{64, 1}, std::pair{3, 2}}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " method " << static_cast<int>(method));
            const GenerateRequest request{w, h, 1, 1, method};
            EXPECT_FALSE(generateLevel(request));
            EXPECT_EQ(generateRequestFault(request), generateSizeFault(w, h));
        }
    }
}

// Every maze the generator can make on the board (walls that agree, the board in one piece, one
// gap to the exit) with every pair of start cells: whether any is a level that needs the Brugak.
bool someMazeIsAPuzzle(std::int32_t width, std::int32_t height) {
    struct Wall {
        Position cell;
        const Direction& side;
    };
    std::vector<Wall> walls;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            if (x + 1 < width) walls.push_back({{x, y}, kDirections[3]});
            if (y + 1 < height) walls.push_back({{x, y}, kDirections[1]});
        }
    }
    Maze maze;
    maze.size = {width, height};
    for (std::uint32_t open = 0; open < (1u << walls.size()); ++open) {
        std::vector<std::int32_t> cells(static_cast<std::size_t>(width * height), 0);
        for (std::size_t i = 0; i < walls.size(); ++i) {
            if ((open >> i & 1) == 0) continue;
            const Wall& wall = walls[i];
            cells[static_cast<std::size_t>(maze.cellIndex(wall.cell.x, wall.cell.y))] |= wall.side.open;
            cells[static_cast<std::size_t>(maze.cellIndex(wall.cell.x + wall.side.dx, wall.cell.y + wall.side.dy))] |= wall.side.facing;
        }
        maze.cells = cells;
        if (!isConnected(maze)) continue;
        for (std::int32_t cell = 0; cell < width * height; ++cell) {
            for (const Direction& side : kDirections) {
                const Position at = placeOf(maze, cell), out{at.x + side.dx, at.y + side.dy};
                if (maze.contains(out)) continue;
                maze.cells = cells;
                maze.cells[static_cast<std::size_t>(cell)] |= side.open;
                maze.exitPos = out;
                const std::vector<std::int32_t> wins = shortestWinsFromEveryStart(maze);
                const PositionIndex index(maze);
                for (std::uint32_t p = 0; p < wins.size(); ++p) {
                    if (wins[p] == 0 || index.hero(p) == index.monster(p)) continue;
                    maze.startAt(placeOf(maze, static_cast<std::int32_t>(index.hero(p))),
                                 placeOf(maze, static_cast<std::int32_t>(index.monster(p))));
                    if (!someShortestWalkWins(maze)) return true;
                }
            }
        }
    }
    return false;
}

// The boards generate refuses as having no level at all are just those where trying every maze
// finds none: corridors, where Corvel can never get round the Brugak, and two small boards.
TEST(Generator, RefusesJustTheBoardsWhereNoMazeHasALevel) {
    for (auto [w, h] : {std::pair{1, 2}, std::pair{5, 1}, std::pair{1, 6}, std::pair{2, 2}, std::pair{3, 2}, std::pair{2, 3},
                        std::pair{4, 2}, std::pair{3, 3}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        EXPECT_EQ(generateSizeFault(w, h).has_value(), !someMazeIsAPuzzle(w, h));
    }
}

// The default run's work gives a level on boards of every shape up to the largest a method takes,
// with every method and any seed: each run is ended at its first level, which a whole default run
// would reach.
TEST(Generator, TheDefaultWorkGivesALevelOnEveryBoardUpToTheLargest) {
    for (auto [w, h] : {std::pair{64, 64}, std::pair{64, 32}, std::pair{32, 64}, std::pair{33, 32}, std::pair{32, 32},
                        std::pair{64, 2}, std::pair{2, 64}, std::pair{64, 3}, std::pair{2, 3}}) {
        for (GenerateMethod method : kMethods) {
            for (std::uint64_t seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE(testing::Message() << w << "x" << h << " method " << static_cast<int>(method) << " seed " << seed);
                GenerateRequest request{w, h, seed, 0, method};
                if (generateRequestFault(request)) continue;  // the deep method's boards end at 1024 cells
                boundGenerate(request, std::nullopt, false);
                auto level = generateLevel(request, [](const GenerateStep& step) { return step.best.shortestWin == 0; });
                ASSERT_TRUE(level);
            }
        }
    }
}

// The progress line: "of" the tries only when they bound the run, and the time left by the share
// of the tries or of the default's work done, or by the clock.
TEST(GenerateProgress, SaysTheTimeLeftByWhateverBoundsTheRun) {
    struct Case {
        std::optional<std::int64_t> tries;
        std::optional<double> seconds;
        std::int64_t tried;
        double workDone;  // the share of the default's work done
        double elapsed;
        std::string text;
    } cases[] = {
        {2000, std::nullopt, 120, 0, 6, "120 mazes judged of 2000, longest shortest win so far 76 keys, about 94 s left"},
        {2000, 10.0, 120, 0, 6, "120 mazes judged of 2000, longest shortest win so far 76 keys, about 4 s left"},
        {std::nullopt, std::nullopt, 120, 0.25, 1, "120 mazes judged, longest shortest win so far 76 keys, about 3 s left"},
        {std::nullopt, 600.0, 120, 0, 4, "120 mazes judged, longest shortest win so far 76 keys, about 10 min left"},
    };
    for (const Case& c : cases) {
        GenerateRequest request;
        boundGenerate(request, c.tries, c.seconds.has_value());
        const auto positions = c.workDone > 0 ? static_cast<std::int64_t>(c.workDone * static_cast<double>(request.positions)) : 0;
        EXPECT_EQ(generateProgressText(request, GenerateStep{c.tried, positions, GenerateBest{76, false, std::nullopt, nullptr}}, c.elapsed, c.seconds), c.text);
    }
}

}  // namespace
