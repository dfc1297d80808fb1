// The models of players: hand-made mazes whose answers are worked out by hand, and the models
// played again straight on the game's turns, with searches of their own, on random levels.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "analysis/depth.h"
#include "analysis/exit_distance.h"
#include "analysis/maze_making.h"
#include "analysis/player_models.h"
#include "analysis/solver.h"
#include "analysis/split_mix.h"
#include "game/rules.h"
#include "tests/level_fixtures.h"

namespace {

struct HandMade {
    const char* name;
    std::vector<std::string> picture;
    Position exit;
    std::string win;  // solve's
    std::int32_t lookahead;
    std::int64_t lockOuts;
    std::vector<TrapTurn> lockOutTurns;
};

// Each answer is worked out in the comment above it, from the game's rules alone.
const HandMade kHandMade[] = {
    // Corvel two cells ahead of the Brugak runs for it: d d. A player looking one turn ahead sees
    // that a gets him caught and prefers d to f, which leaves him nearer the exit.
    {"a corridor",
     {"+---+---+---+---+---+",
      "| B           C     ",
      "+---+---+---+---+---+"},
     {5, 0}, "dd", 1, 0, {}},
    // Straight for the exit (a) the Brugak comes down the middle and corners Corvel. A step to the
    // right (d) first draws him into the right-hand column, under a wall he cannot pass, and the
    // way round is free. Looking one turn ahead, a seems as safe as d and is nearer the exit; two
    // turns ahead, it is seen to leave no move that is not caught.
    {"a lure behind a wall",
     {"+   +---+---+",
      "|   | B     |",
      "+   +   +   +",
      "|   |   |   |",
      "+   +   +---+",
      "|     C     |",
      "+---+---+---+"},
     {0, -1}, "daawww", 2, 0, {}},
    // Going first (d) lets the Brugak come round to the cell beside Corvel's next one. Waiting (f)
    // brings him to the dead end below Corvel, where he stays while Corvel walks out along the top.
    {"a wait that is needed",
     {"+---+---+---+",
      "| C          ",
      "+---+   +   +",
      "|   |   |   |",
      "+   +   +---+",
      "| B         |",
      "+---+---+---+"},
     {3, 0}, "fddd", 2, 0, {}},
    // Waiting shuts the Brugak in the dead end (0, 1) and the way along the bottom is free. Stepping
    // right first (d) lets him come down to (1, 1), above Corvel behind a wall: Corvel can then
    // wait, or step left and back, for ever, but the step right to the exit's column is his end.
    // That position, Corvel at (0, 2) beside it, and Corvel waiting in the dead end (2, 0) with
    // the Brugak beside him behind the wall are the three lock-outs. The lock-out looks as safe as
    // the win and lies nearer the exit, so only a player who sees the whole win from the start
    // (four turns) wins.
    {"a lock-out beside the win",
     {"+---+---+---+",
      "| B     |   |",
      "+   +   +   +",
      "|   |       |",
      "+---+---+   +",
      "| C         |",
      "+---+---+   +"},
     {2, 3}, "fdds", 4, 3, {{1, "d"}}},
};

void PrintTo(const HandMade& c, std::ostream* out) { *out << c.name; }

class HandMadeMazes : public testing::TestWithParam<HandMade> {};

TEST_P(HandMadeMazes, HaveTheirWorkedOutLookaheadAndLockOuts) {
    const HandMade& c = GetParam();
    const Maze maze = mazeFromPicture(c.picture, c.exit);
    ASSERT_EQ(solveLevel(maze).keys, c.win);
    const auto depth = measureDepth(maze, c.win);
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->lookahead, c.lookahead);
    EXPECT_EQ(depth->lockOuts, c.lockOuts);
    EXPECT_EQ(depth->lockOutTurns, c.lockOutTurns);
}

INSTANTIATE_TEST_SUITE_P(PlayerModels, HandMadeMazes, testing::ValuesIn(kHandMade),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// In the corridor the first key decides: d escapes at the next turn, f leaves no key that is not
// caught. Half the games escape.
TEST(RandomPlay, EscapesTheCorridorInAboutHalfTheGames) {
    const Maze maze = mazeFromPicture(kHandMade[0].picture, kHandMade[0].exit);
    EXPECT_NEAR(measureDepth(maze, "dd")->randomEscapes, kRandomPlayouts * 0.5, kRandomPlayouts * 0.06);
}

// The generator of the random games, against the first numbers of SplitMix64's reference code.
TEST(RandomPlay, DrawsSplitMix64sNumbers) {
    SplitMix64 random(1234567);
    for (std::uint64_t expected : {6457827717110365317u, 3203168211198807973u, 9817491932198370423u, 4593380528125082431u,
                                   16408922859458223821u})
        EXPECT_EQ(random.next(), expected);
    EXPECT_EQ(SplitMix64(0).next(), 0xE220A8397B1DCDAFu);
}

// The depths of the hand-made mazes in their order: the lookahead first, then the lock-out turns,
// then the fewer random escapes.
TEST(Depth, OrdersByLookaheadThenLockOutTurnsThenFewerRandomEscapes) {
    const Depth shallow{2, {}, 0, 100}, lockedOnce{2, {{3, "a"}}, 1, 400}, fewerEscapes{2, {{3, "a"}}, 1, 10},
        deeper{5, {}, 0, 900}, beyondTheCap{std::nullopt, {}, 0, 1000};
    const std::vector<Depth> rising{shallow, lockedOnce, fewerEscapes, deeper, beyondTheCap};
    for (std::size_t i = 0; i + 1 < rising.size(); ++i) {
        EXPECT_TRUE(std::is_lt(compareDepth(rising[i], rising[i + 1]))) << i;
        EXPECT_TRUE(std::is_gt(compareDepth(rising[i + 1], rising[i]))) << i;
    }
    EXPECT_TRUE(std::is_eq(compareDepth(lockedOnce, Depth{2, {{7, "d"}}, 9, 400})));
    EXPECT_TRUE(defeatsShallowPlay(Depth{4, {}, 0, 0}, 3));
    EXPECT_FALSE(defeatsShallowPlay(Depth{3, {}, 0, 0}, 3));
    EXPECT_FALSE(defeatsShallowPlay(Depth{40, {}, 0, 1}, 3));
    EXPECT_TRUE(defeatsShallowPlay(Depth{std::nullopt, {}, 0, 0}, kMostLookahead));
}

TEST(Depth, SaysTheLookaheadInAPlayersWords) {
    EXPECT_EQ(lookaheadVerdict(Depth{3, {}, 0, 0}), "a player looking 3 turns ahead wins it: shallow");
    EXPECT_EQ(lookaheadVerdict(Depth{1, {}, 0, 0}), "a player looking 1 turn ahead wins it: shallow");
    EXPECT_EQ(lookaheadVerdict(Depth{4, {}, 0, 0}), "a player looking 4 turns ahead wins it: deep");
    EXPECT_EQ(lookaheadVerdict(Depth{13, {}, 0, 0}), "a player looking 13 turns ahead wins it: very deep");
    EXPECT_EQ(lookaheadVerdict(Depth{std::nullopt, {}, 0, 0}), "no player looking up to 100 turns ahead wins it: very deep");
    EXPECT_EQ(depthDetails(Depth{3, {}, 0, 12}), "random play escapes in 12 of 1000 games; no position locks Corvel out");
    EXPECT_EQ(depthDetails(Depth{3, {{2, "a"}}, 1, 0}),
              "random play escapes in none of 1000 games; 1 position locks Corvel out, and 1 turn of the win has a key into one");
    EXPECT_EQ(depthDetails(Depth{3, {}, 37, 0}),
              "random play escapes in none of 1000 games; 37 positions lock Corvel out, and no turn of the win has a key into one");
    EXPECT_EQ(describeLockOut({2, "aw"}, "ddd"), "key 2 (d): a, w lock Corvel out");
    EXPECT_EQ(describeLockOut({1, "f"}, "s"), "key 1 (s): f locks Corvel out");
}

// The models again, played with nextTurn itself and searches of their own instead of the table
// of positions and its fates.
class ReferenceModels {
public:
    explicit ReferenceModels(const Maze& maze) : maze_(maze), exitSteps_(heroStepsToExit(maze)) {}

    bool lookingAheadWins(std::int32_t k, std::int64_t turnsAllowed) const {
        std::map<Key, int> visits;
        TurnState at{maze_.heroStart, maze_.monsterStart, Playing};
        ++visits[key(at)];
        for (std::int64_t turn = 0;; ++turn) {
            if (winWithin(at, k)) return true;
            if (turn == turnsAllowed) return false;
            std::optional<std::tuple<std::int32_t, int, std::uint32_t>> best;
            TurnState next;
            for (char ch : kSearchKeys) {
                const TurnState to = nextTurn(maze_, at, ch);
                if (!isTurn(maze_, at.hero, ch) || to.status != Playing) continue;
                const auto steps = exitSteps_[static_cast<std::size_t>(maze_.cellIndex(to.hero.x, to.hero.y))];
                const std::tuple<std::int32_t, int, std::uint32_t> rank{-lastingUpTo(to, k - 1), visits[key(to)],
                                                                        steps < 0 ? UINT32_MAX : static_cast<std::uint32_t>(steps)};
                if (!best || rank < *best) best = rank, next = to;
            }
            if (!best) return false;
            at = next;
            ++visits[key(at)];
        }
    }

    // The chance that a random game escapes within `turns` turns, summed over every draw.
    double escapeChance(const TurnState& from, std::int64_t turns) {
        if (turns == 0) return 0;
        const auto memo = std::tuple_cat(key(from), std::tuple{turns});
        if (auto known = chances_.find(memo); known != chances_.end()) return known->second;
        double sum = 0;
        int choices = 0;
        for (char ch : kSearchKeys) {
            const TurnState to = nextTurn(maze_, from, ch);
            if (!isTurn(maze_, from.hero, ch) || to.status == Caught) continue;
            ++choices;
            sum += to.status == Escaped ? 1 : escapeChance(to, turns - 1);
        }
        return chances_[memo] = choices == 0 ? 0 : sum / choices;
    }

    // Every position reachable from the start, and which of them are lock-outs: no win from there,
    // and in the largest set of positions each of which has a turn to another of the set.
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>> lockOuts() const {
        std::vector<TurnState> reached{{maze_.heroStart, maze_.monsterStart, Playing}};
        std::set<Key> seen{key(reached[0])};
        for (std::size_t i = 0; i < reached.size(); ++i)
            for (char ch : kSearchKeys)
                if (const TurnState to = nextTurn(maze_, reached[i], ch); to.status == Playing && seen.insert(key(to)).second)
                    reached.push_back(to);
        std::set<Key> safe = seen;
        for (bool changed = true; changed;) {
            changed = false;
            for (const TurnState& s : reached) {
                if (!safe.count(key(s))) continue;
                bool stays = false;
                for (char ch : kSearchKeys) {
                    const TurnState to = nextTurn(maze_, s, ch);
                    stays |= isTurn(maze_, s.hero, ch) && (to.status == Escaped || (to.status == Playing && safe.count(key(to))));
                }
                if (!stays) safe.erase(key(s)), changed = true;
            }
        }
        std::set<Key> locked;
        for (const Key& k : safe)
            if (!winnableFrom(k)) locked.insert(k);
        return locked;
    }

    using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
    static Key key(const TurnState& s) { return {s.hero.x, s.hero.y, s.monster.x, s.monster.y}; }

private:
    bool winWithin(const TurnState& from, std::int32_t k) const {
        for (char ch : kSearchKeys) {
            if (k == 0 || !isTurn(maze_, from.hero, ch)) continue;
            const TurnState to = nextTurn(maze_, from, ch);
            if (to.status == Escaped || (to.status == Playing && winWithin(to, k - 1))) return true;
        }
        return false;
    }

    // The most turns, up to `most`, that can be played from `from` without being caught.
    std::int32_t lastingUpTo(const TurnState& from, std::int32_t most) const {
        std::int32_t best = 0;
        for (char ch : kSearchKeys) {
            if (most == 0 || !isTurn(maze_, from.hero, ch)) continue;
            const TurnState to = nextTurn(maze_, from, ch);
            if (to.status == Escaped) return most;
            if (to.status == Playing) best = std::max(best, 1 + lastingUpTo(to, most - 1));
        }
        return best;
    }

    bool winnableFrom(const Key& k) const {
        Maze from = maze_;
        from.startAt({std::get<0>(k), std::get<1>(k)}, {std::get<2>(k), std::get<3>(k)});
        return solveLevel(from).winnable;
    }

    const Maze& maze_;
    std::vector<std::int32_t> exitSteps_;
    std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int64_t>, double> chances_;
};

// Small random levels that can be won from their starts: every other one a generator's maze with
// walls that agree, the rest with any codes, one-way passages and the exit anywhere.
std::vector<Maze> winnableLevels(std::uint32_t seed, int count) {
    std::mt19937 random(seed);
    std::mt19937_64 mazes(seed);
    std::vector<Maze> levels;
    while (static_cast<int>(levels.size()) < count) {
        const auto side = 2 + static_cast<std::int32_t>(levels.size() % 3);
        Maze maze = levels.size() % 2 ? randomLevel(random, side, side + 1) : randomMaze(mazes, side + 1, side + 1);
        if (levels.size() % 2 == 0) {
            const auto cells = static_cast<std::uint32_t>(maze.cells.size());
            const auto hero = static_cast<std::int32_t>(random() % cells), monster = static_cast<std::int32_t>(random() % cells);
            if (hero == monster) continue;
            maze.startAt(placeOf(maze, hero), placeOf(maze, monster));
        }
        if (solveLevel(maze).winnable) levels.push_back(std::move(maze));
    }
    return levels;
}

TEST(PlayerModels, TheLookaheadPlayerAgreesWithOnePlayedOnTheGamesTurns) {
    for (const Maze& maze : winnableLevels(32, 60)) {
        const PositionGraph graph = PositionGraph::reachableFrom(maze);
        const PositionFates fates(graph);
        PlayerModels models(maze, graph, fates);
        const ReferenceModels reference(maze);
        const std::int64_t turns = kLookaheadTurnsPerWinKey * static_cast<std::int64_t>(solveLevel(maze).keys.size());
        for (std::int32_t k = 1; k <= 4; ++k)
            EXPECT_EQ(models.lookingAheadWins(0, k, turns), reference.lookingAheadWins(k, turns)) << "k " << k;
    }
}

// No more than the shortest win, and the keys of the game won are a win under the game's rules.
TEST(PlayerModels, TheLookaheadIsAtMostTheShortestWinAndItsGameWins) {
    std::mt19937_64 random(8);
    for (int round = 0; round < 40; ++round) {
        Maze maze = randomMaze(random, 4 + round % 3, 4 + round % 2);
        const auto cells = static_cast<std::int32_t>(maze.cells.size());
        maze.startAt(placeOf(maze, round % cells), placeOf(maze, cells - 1 - round % cells));
        const Solution solution = solveLevel(maze);
        if (!solution.winnable) continue;
        const PositionGraph graph = PositionGraph::reachableFrom(maze);
        const PositionFates fates(graph);
        PlayerModels models(maze, graph, fates);
        const auto k = models.lookahead(0);
        ASSERT_TRUE(k) << round;
        EXPECT_LE(*k, static_cast<std::int32_t>(solution.keys.size()));
        std::string keys;
        ASSERT_TRUE(models.lookingAheadWins(0, *k, kLookaheadTurnsPerWinKey * static_cast<std::int64_t>(solution.keys.size()), &keys));
        TurnState state{maze.heroStart, maze.monsterStart, Playing};
        for (char key : keys) state = nextTurn(maze, state, key);
        EXPECT_EQ(state.status, Escaped) << keys;
        // And nothing shallower wins: the smallest k is the one found.
        EXPECT_FALSE(models.shallowerWins(0, *k));
    }
}

// The games drawn at random escape about as often as the chance of escaping, summed exactly.
TEST(RandomPlay, EscapesAsOftenAsTheExactChance) {
    for (const Maze& maze : winnableLevels(33, 40)) {
        const PositionGraph graph = PositionGraph::reachableFrom(maze);
        const PositionFates fates(graph);
        const PlayerModels models(maze, graph, fates);
        const std::int64_t turns = kPlayoutTurnsPerWinKey * static_cast<std::int64_t>(solveLevel(maze).keys.size());
        const double chance = ReferenceModels(maze).escapeChance({maze.heroStart, maze.monsterStart, Playing}, turns);
        const double spread = std::sqrt(kRandomPlayouts * chance * (1 - chance));
        EXPECT_NEAR(models.randomEscapes(0, kRandomPlayouts, turns), kRandomPlayouts * chance, 4 * spread + 1);
    }
}

TEST(LockOuts, AgreeWithSearchingEveryReachablePosition) {
    int withLockOuts = 0;
    for (const Maze& maze : winnableLevels(34, 80)) {
        const std::string keys = solveLevel(maze).keys;
        const auto depth = measureDepth(maze, keys);
        ASSERT_TRUE(depth);
        const auto locked = ReferenceModels(maze).lockOuts();
        EXPECT_EQ(depth->lockOuts, static_cast<std::int64_t>(locked.size()));
        withLockOuts += !locked.empty();
        // The turns of the win where another key leads into one of them.
        std::vector<TrapTurn> expected;
        TurnState state{maze.heroStart, maze.monsterStart, Playing};
        for (std::size_t i = 0; i < keys.size(); ++i) {
            TrapTurn turn{static_cast<std::int32_t>(i + 1), {}};
            for (char other : kTrapKeyOrder) {
                const TurnState to = nextTurn(maze, state, other);
                if (other != keys[i] && isTurn(maze, state.hero, other) && to.status == Playing && locked.count(ReferenceModels::key(to)))
                    turn.keys += other;
            }
            if (!turn.keys.empty()) expected.push_back(turn);
            state = nextTurn(maze, state, keys[i]);
        }
        EXPECT_EQ(depth->lockOutTurns, expected);
    }
    EXPECT_GE(withLockOuts, 5) << "too few of the levels have a lock-out to show anything";
}

TEST(Depth, IsLeftOutOfBoardsTooLargeToMeasureAndOfKeysThatDoNotWin) {
    const Maze maze = mazeFromPicture(kHandMade[0].picture, kHandMade[0].exit);
    EXPECT_FALSE(measureDepth(maze, "d"));
    EXPECT_FALSE(measureDepth(maze, "ddd"));
    EXPECT_FALSE(measureDepth(maze, "wdd"));  // a move into a wall is no turn
    Maze large = boardOf({33, 32}, kOpenLeft | kOpenRight, {33, 0});
    large.startAt({31, 0}, {0, 0});
    EXPECT_FALSE(measureDepth(large, "dd"));
    large.size.x = 32, large.exitPos.x = 32;
    large.cells.resize(std::size_t{32} * 32);
    EXPECT_TRUE(measureDepth(large, "d"));
}

}  // namespace
