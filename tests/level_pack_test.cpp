// The level pack in levels/: every level is what its manifest row says, the first ones teach what
// they say, and from there the pack grows deeper, each level made again by the command in its row.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "analysis/depth.h"
#include "analysis/difficulty.h"
#include "analysis/exit_distance.h"
#include "analysis/generator.h"
#include "analysis/player_models.h"
#include "analysis/solver.h"
#include "game/level.h"
#include "game/level_text.h"
#include "game/rules.h"
#include "tests/maze_expectations.h"
#include "tests/tool_runner.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPack = CORVEL_SOURCE_DIR "/levels";
// The level the game comes with: listed in the manifest where its depth puts it, but no level of the pack.
const std::string kBundledRow = "../GameData.dat";

// The pack's promises: its size, the longest win, the first levels that teach, and the lookahead
// the levels after them defeat.
constexpr std::size_t kLeastLevels = 40;
constexpr std::int32_t kLongestWin = 100;
constexpr std::size_t kTeachingLevels = 5;
constexpr std::int32_t kMostTeachingCells = 25;
constexpr std::size_t kFirstBeyondShallow = 6, kFirstBeyondDeep = 11;

struct PackRow {
    int line = 0;
    std::map<std::string, std::string> fields;  // by the header's names

    const std::string& operator[](const std::string& name) const { return fields.at(name); }
    std::int32_t number(const std::string& name) const { return std::stoi(fields.at(name)); }
    const std::string& file() const { return fields.at("file"); }
};

// The manifest's rows, skipping comments, each field named by the header; a row that cannot be read fails the test.
std::vector<PackRow> readManifest() {
    std::istringstream text(slurp((kPack / "manifest.tsv").string()));
    std::vector<std::string> header;
    std::vector<PackRow> rows;
    std::string line;
    for (int number = 1; std::getline(text, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        if (header.empty()) {
            header = fields;
            continue;
        }
        EXPECT_EQ(fields.size(), header.size()) << "manifest.tsv:" << number << ": " << line;
        PackRow row{number, {}};
        for (std::size_t i = 0; i < std::min(fields.size(), header.size()); ++i) row.fields[header[i]] = fields[i];
        rows.push_back(row);
    }
    return rows;
}

// The pack's own rows, in order, without the bundled level's.
std::vector<PackRow> packRows() {
    std::vector<PackRow> rows = readManifest();
    std::erase_if(rows, [](const PackRow& row) { return row.file() == kBundledRow; });
    return rows;
}

Maze levelOf(const PackRow& row) {
    Maze maze;
    const auto refusal = maze.loadFromText(slurp((kPack / row.file()).string()), row.file());
    EXPECT_FALSE(refusal) << refusal->message();
    return maze;
}

// What the models make of a level along its shortest win.
struct Measured {
    std::string keys;
    LevelMeasures measures;
};

Measured measured(const Maze& maze) {
    const Solution solution = solveLevel(maze);
    EXPECT_TRUE(solution.winnable);
    const auto measures = measureLevel(maze, solution.keys);
    EXPECT_TRUE(measures);
    return {solution.keys, measures.value_or(LevelMeasures{})};
}

std::string figure(const std::optional<std::int32_t>& value) { return value ? std::to_string(*value) : "none"; }

TEST(LevelPack, EveryLevelIsWhatItsManifestRowSays) {
    for (const PackRow& row : readManifest()) {
        SCOPED_TRACE("manifest.tsv:" + std::to_string(row.line) + ": " + row.file());
        const Maze maze = levelOf(row);
        EXPECT_EQ(maze.size, (Position{row.number("width"), row.number("height")}));
        expectWellFormed(maze);
        const auto [keys, measures] = measured(maze);
        EXPECT_EQ(static_cast<std::int32_t>(keys.size()), row.number("win"));
        EXPECT_LE(static_cast<std::int32_t>(keys.size()), kLongestWin);
        EXPECT_EQ(static_cast<std::int32_t>(measures.traps.size()), row.number("traps"));
        EXPECT_EQ(figure(measures.depth.lookahead), row["lookahead"]);
        EXPECT_EQ(static_cast<std::int32_t>(measures.depth.lockOutTurns.size()), row.number("lockoutturns"));
        EXPECT_EQ(measures.depth.lockOuts, row.number("lockouts"));
        // The share of the random games, as check's JSON gives it.
        EXPECT_EQ(measures.depth.randomEscapes, std::lround(std::stod(row["escapes"]) * kRandomPlayouts)) << row["escapes"];
        EXPECT_FALSE(someShortestWalkWins(maze)) << "walking straight to the exit wins";
    }
}

TEST(LevelPack, FortyLevelsThatTeachThenGrowDeeperNoTwoAlike) {
    const std::vector<PackRow> rows = readManifest();
    ASSERT_GE(packRows().size(), kLeastLevels);
    std::set<std::string> listed, boards, lessons;
    std::optional<Depth> last;
    std::size_t number = 0;
    for (const PackRow& row : rows) {
        SCOPED_TRACE("manifest.tsv:" + std::to_string(row.line) + ": " + row.file());
        listed.insert(row.file());
        Maze maze = levelOf(row);
        const Depth depth = measured(maze).measures.depth;
        // Every level, the bundled one among them, is at least as deep as the one before it.
        if (last) {
            EXPECT_FALSE(std::is_lt(compareDepth(depth, *last))) << "shallower than the level before it";
        }
        last = depth;
        EXPECT_GE(maze.size.x, 4);
        EXPECT_GE(maze.size.y, 4);
        EXPECT_LE(maze.size.x, 10);
        EXPECT_LE(maze.size.y, 10);
        maze.heroPos = maze.monsterPos = {};
        EXPECT_TRUE(boards.insert(levelText(maze)).second) << "the same level as another";
        if (row.file() == kBundledRow) {
            EXPECT_TRUE(defeatsShallowPlay(depth, kDeepLookahead));
            continue;
        }
        ++number;
        SCOPED_TRACE("level " + std::to_string(number));
        if (number <= kTeachingLevels) {
            EXPECT_LE(maze.size.x * maze.size.y, kMostTeachingCells);
            EXPECT_LE(depth.lookahead.value_or(kMostLookahead + 1), kShallowLookahead) << "not gentle";
            EXPECT_TRUE(lessons.insert(row["teaches"]).second) << "a lesson taught twice: " << row["teaches"];
        } else {
            EXPECT_EQ(row["teaches"], "-");
        }
        if (number >= kFirstBeyondShallow) {
            EXPECT_TRUE(defeatsShallowPlay(depth, kShallowLookahead)) << describeDepth(depth);
        }
        if (number >= kFirstBeyondDeep) {
            EXPECT_TRUE(defeatsShallowPlay(depth, kDeepLookahead)) << describeDepth(depth);
        }
    }
    // Only levels the manifest vouches for are shipped.
    for (const auto& entry : fs::directory_iterator(kPack))
        if (entry.path().extension() == ".dat") {
            EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
        }
}

// One turn of a game whose Brugak may take another number of steps than the game's two.
struct Turn {
    TurnState before, after;
    char key = 0;
    std::int32_t brugakSteps = 0;  // the steps he took
};

// Corvel's move (or wait) and the Brugak's steps, checked as the game checks a turn: escaping
// before being caught, and either ending the turn before the Brugak steps.
std::optional<Turn> playTurn(const Maze& maze, TurnState state, char key, std::int32_t brugakStepsATurn) {
    if (!isTurn(maze, state.hero, key)) return std::nullopt;
    Turn turn{state, state, key, 0};
    turn.after.hero = key == 'f' ? state.hero : *heroMoveTarget(maze, state.hero, key);
    const auto outcome = [&] {
        if (turn.after.hero == maze.exitPos) turn.after.status = Escaped;
        else if (turn.after.hero == turn.after.monster) turn.after.status = Caught;
    };
    outcome();
    for (std::int32_t step = 0; step < brugakStepsATurn && turn.after.status == Playing; ++step) {
        const Position to = monsterStepFrom(maze, turn.after.monster, turn.after.hero);
        turn.brugakSteps += to != turn.after.monster ? 1 : 0;
        turn.after.monster = to;
    }
    outcome();
    return turn;
}

// Whether the level can be won by turns that `allowed` lets through, the Brugak taking
// `brugakStepsATurn` steps a turn.
bool winnable(const Maze& maze, std::int32_t brugakStepsATurn, const std::function<bool(const Turn&)>& allowed) {
    const auto key = [&](const TurnState& s) { return std::pair{maze.cellIndex(s.hero.x, s.hero.y), maze.cellIndex(s.monster.x, s.monster.y)}; };
    std::set<std::pair<std::int32_t, std::int32_t>> seen;
    std::deque<TurnState> queue{TurnState{maze.heroStart, maze.monsterStart, Playing}};
    seen.insert(key(queue.front()));
    while (!queue.empty()) {
        const TurnState state = queue.front();
        queue.pop_front();
        for (char k : std::string("wasdf")) {
            const auto turn = playTurn(maze, state, k, brugakStepsATurn);
            if (!turn || !allowed(*turn) || turn->after.status == Caught) continue;
            if (turn->after.status == Escaped) return true;
            if (seen.insert(key(turn->after)).second) queue.push_back(turn->after);
        }
    }
    return false;
}

// The level turned about its diagonal: rows become columns, so the Brugak, trying across before up
// or down, moves there as a Brugak trying up or down first would move on the level itself.
Maze turnedAboutTheDiagonal(const Maze& maze) {
    const auto swap = [](Position p) { return Position{p.y, p.x}; };
    Maze turned = maze;
    turned.size = swap(maze.size);
    for (std::int32_t y = 0; y < maze.size.y; ++y) {
        for (std::int32_t x = 0; x < maze.size.x; ++x) {
            const CellOpenings o = maze.openingsAt(Position{x, y});
            turned.cells[static_cast<std::size_t>(turned.cellIndex(y, x))] =
                (o.up ? kOpenLeft : 0) | (o.left ? kOpenUp : 0) | (o.down ? kOpenRight : 0) | (o.right ? kOpenDown : 0);
        }
    }
    turned.heroStart = turned.heroPos = swap(maze.heroStart);
    turned.monsterStart = turned.monsterPos = swap(maze.monsterStart);
    turned.exitPos = swap(maze.exitPos);
    return turned;
}

const auto anyTurn = [](const Turn&) { return true; };

// What each first level says it teaches is what its wins need.
TEST(LevelPack, TheFirstLevelsTeachWhatTheManifestSays) {
    using Lesson = std::function<void(const Maze&, const Measured&)>;
    const std::map<std::string, Lesson> lessons{
        // Walking straight to the exit would outrun a Brugak of one step a turn; his two catch Corvel.
        {"two steps",
         [](const Maze& maze, const Measured&) {
             const std::vector<std::int32_t> toExit = heroStepsToExit(maze);
             const auto stepsFrom = [&](Position p) { return p == maze.exitPos ? 0 : toExit[static_cast<std::size_t>(maze.cellIndex(p.x, p.y))]; };
             EXPECT_TRUE(winnable(maze, 1, [&](const Turn& t) { return t.key != 'f' && stepsFrom(t.after.hero) == stepsFrom(t.before.hero) - 1; }));
             EXPECT_FALSE(someShortestWalkWins(maze));
         }},
        // Every win has a turn in which a wall holds the Brugak where he stands; no wait is needed.
        {"behind a wall",
         [](const Maze& maze, const Measured&) {
             EXPECT_FALSE(winnable(maze, 2, [](const Turn& t) { return t.after.status != Playing || t.brugakSteps > 0; }));
             EXPECT_TRUE(winnable(maze, 2, [](const Turn& t) { return t.key != 'f'; }));
         }},
        // A Brugak trying up or down before across would catch Corvel, whatever he did.
        {"sideways first",
         [](const Maze& maze, const Measured&) {
             EXPECT_TRUE(winnable(maze, 2, anyTurn));
             EXPECT_FALSE(winnable(turnedAboutTheDiagonal(maze), 2, anyTurn));
         }},
        // No win without waiting.
        {"waiting", [](const Maze& maze, const Measured&) { EXPECT_FALSE(winnable(maze, 2, [](const Turn& t) { return t.key != 'f'; })); }},
        // A key beside the win leads where the Brugak never reaches Corvel, and Corvel never leaves.
        {"lock-outs", [](const Maze&, const Measured& level) { EXPECT_FALSE(level.measures.depth.lockOutTurns.empty()); }},
    };
    const std::vector<PackRow> rows = packRows();
    for (std::size_t i = 0; i < kTeachingLevels && i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].file() + " teaches " + rows[i]["teaches"]);
        const auto lesson = lessons.find(rows[i]["teaches"]);
        ASSERT_NE(lesson, lessons.end()) << "a lesson this test does not know";
        const Maze maze = levelOf(rows[i]);
        lesson->second(maze, measured(maze));
    }
    // The helper plays the game's own turns: with two steps a turn it wins every level of the pack.
    for (const PackRow& row : rows) EXPECT_TRUE(winnable(levelOf(row), 2, anyTurn)) << row.file();
}

// A fixed sample of rows, one or more of each method and the bundled level, made again by their
// commands (scripts/make-level-pack.sh makes them all); each takes the generator well under a second.
TEST(LevelPack, ASampleOfLevelsIsMadeAgainByTheCommandsInTheirRows) {
    const std::set<std::string> sample{"01-4x4.dat", "05-5x4.dat", "08-6x6.dat", "20-10x10.dat", kBundledRow};
    std::size_t made = 0;
    for (const PackRow& row : readManifest()) {
        if (!sample.count(row.file())) continue;
        SCOPED_TRACE("manifest.tsv:" + std::to_string(row.line) + ": " + row.file());
        GenerateRequest request;
        request.width = row.number("width");
        request.height = row.number("height");
        request.seed = std::stoull(row["seed"]);
        request.tries = row.number("tries");
        const auto method = methodNamed(row["method"]);
        ASSERT_TRUE(method);
        request.method = *method;
        if (row["maxkeys"] != "-") request.maxKeys = row.number("maxkeys");
        const auto level = generateLevel(request);
        ASSERT_TRUE(level);
        EXPECT_EQ(levelText(level->maze), slurp((kPack / row.file()).string()));
        ++made;
    }
    EXPECT_EQ(made, sample.size());
}

// The README's table of the pack, which players read to see the levels grow deeper, says what the
// manifest says, row for row and in its order.
TEST(LevelPack, TheReadmesTableIsTheManifestsInItsOrder) {
    const std::string readme = slurp(CORVEL_SOURCE_DIR "/README.md");
    std::size_t after = 0;
    for (const PackRow& row : readManifest()) {
        const std::string name = row.file() == kBundledRow ? "`GameData.dat` (bundled)" : "`" + row.file() + "`";
        const std::string line = "| " + name + " | " + row["width"] + " x " + row["height"] + " | " + row["win"] + " | " + row["traps"] +
                                 " | " + row["lookahead"] + " | " + row["lockoutturns"] + " |";
        const std::size_t at = readme.find(line, after);
        EXPECT_NE(at, std::string::npos) << "the README has no row, after the one before, beginning " << line;
        if (at != std::string::npos) after = at + line.size();
    }
}

}  // namespace
