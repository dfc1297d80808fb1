// generate's two ways to look for a hard level: improving one maze a wall at a time, or drawing
// random mazes; both judge each maze with every pair of start cells (one pair on large boards),
// and stop at the tries or the work allowed.
#include <algorithm>
#include <limits>

#include "analysis/deep_search.h"
#include "analysis/generator.h"
#include "analysis/position_index.h"
#include "analysis/shortest_walks.h"
#include "analysis/solver.h"

namespace {

// The default run's work, in positions searched (see MazeJudge, and the deep method's own count in
// deep_search.cpp): one to two seconds of processor time on every board on the machines the
// project is built on. Judging a maze with every pair of start cells searches each position once,
// so a 32 by 32 board judges 32 mazes, a 6 by 7 one about 17,000; a 64 by 64 board, judged one
// pair a maze, about 1,000.
constexpr std::int64_t kDefaultPositions = std::int64_t{1} << 25;
// The search starts again from a fresh random maze after this many changes per cell without a
// longer win: many short climbs found longer wins than a few long ones that wander on a plateau.
constexpr std::int64_t kStallPerCell = 10;

// A maze's worth: the longest shortest win among its start pairs that are real puzzles.
struct Judged {
    std::int32_t win = 0;
    Position hero, monster;
};

// Making a maze or changing one, and finding its cells' distances to the exit, are a few passes
// over its cells, which cost about as much as searching this many positions for each cell.
constexpr std::int64_t kPositionsPerCellMade = 4;

// Judges mazes, keeping the memory that takes from one maze to the next, and counts the
// positions of Corvel and the Brugak it searched, which is what the judging costs, along with
// the making of the maze judged as so many positions.
class MazeJudge {
public:
    std::int64_t searched() const { return searched_; }

    // The longest shortest win over every start pair of the maze where ignoring the Brugak loses:
    // pairs are tried longest first, the first in index order among equals.
    Judged everyStart(const Maze& maze) {
        const std::vector<std::int32_t>& wins = everyStart_.shortestWins(maze);
        const PositionIndex index(maze);
        orderLongestFirst(wins, index);
        walks_.reset(maze);
        Judged worth;
        for (std::uint32_t p : order_) {
            const Position hero = placeOf(maze, static_cast<std::int32_t>(index.hero(p)));
            const Position monster = placeOf(maze, static_cast<std::int32_t>(index.monster(p)));
            if (walks_.win(hero, monster)) continue;
            worth = {wins[p], hero, monster};
            break;
        }
        const auto cells = static_cast<std::int64_t>(maze.cells.size());
        searched_ += (cells + kPositionsPerCellMade) * cells + walks_.answered();
        return worth;
    }

    // On boards too large to judge every pair at once: the maze's own starts only. Walking is
    // asked first, since it is far cheaper than solving and rules out most pairs.
    Judged ownStarts(const Maze& maze) {
        walks_.reset(maze);
        const bool walkWins = walks_.win(maze.heroStart, maze.monsterStart);
        searched_ += kPositionsPerCellMade * static_cast<std::int64_t>(maze.cells.size()) + walks_.answered();
        if (walkWins) return {};
        const Solution solution = solveLevel(maze);
        searched_ += solution.positionsReached;
        if (!solution.winnable) return {};
        return {static_cast<std::int32_t>(solution.keys.size()), maze.heroStart, maze.monsterStart};
    }

private:
    // The start pairs that can be won, apart, longest win first and in index order among equals:
    // sorted by counting, since a pass over the positions is what a maze's judging costs anyway.
    void orderLongestFirst(const std::vector<std::int32_t>& wins, const PositionIndex& index) {
        const std::int32_t longest = *std::max_element(wins.begin(), wins.end());
        firstOfLength_.assign(static_cast<std::size_t>(longest) + 2, 0);
        auto startable = [&](std::uint32_t p) { return wins[p] > 0 && index.hero(p) != index.monster(p); };
        for (std::uint32_t p = 0; p < wins.size(); ++p)
            if (startable(p)) ++firstOfLength_[static_cast<std::size_t>(longest - wins[p]) + 1];
        for (std::size_t i = 1; i < firstOfLength_.size(); ++i) firstOfLength_[i] += firstOfLength_[i - 1];
        order_.resize(firstOfLength_.back());
        for (std::uint32_t p = 0; p < wins.size(); ++p)
            if (startable(p)) order_[firstOfLength_[static_cast<std::size_t>(longest - wins[p])]++] = p;
    }

    EveryStartSearch everyStart_;
    ShortestWalks walks_;
    std::vector<std::uint32_t> firstOfLength_, order_;
    std::int64_t searched_ = 0;
};

class LevelSearch {
public:
    LevelSearch(const GenerateRequest& request, const GenerateProgress& progress)
        : request_(request), progress_(progress), random_(request.seed),
          cells_(std::int64_t{request.width} * request.height), allPairs_(cells_ <= kMaxAllPairsCells) {}

    std::optional<GeneratedLevel> run() {
        if (request_.method == GenerateMethod::Random) {
            for (std::int64_t tried = 1; tried <= request_.tries; ++tried) {
                const Maze maze = drawRandomMaze();
                remember(maze, judge(maze));
                if (!goOn(tried)) break;
            }
        } else {
            searchByChanges();
        }
        if (best_) best_->candidates = candidates_;
        return best_;
    }

private:
    // The random mazes of the first generator, draw for draw, so its levels can still be made.
    Maze drawRandomMaze() {
        Maze maze = randomMaze(random_, request_.width, request_.height);
        if (!allPairs_) placeRandomStarts(maze);
        return maze;
    }

    void placeRandomStarts(Maze& maze) {
        const auto n = static_cast<std::uint64_t>(cells_);
        auto hero = static_cast<std::int32_t>(drawBelow(random_, n));
        auto monster = static_cast<std::int32_t>(drawBelow(random_, n - 1));
        if (monster >= hero) ++monster;
        maze.startAt(placeOf(maze, hero), placeOf(maze, monster));
    }

    Judged judge(const Maze& maze) {
        candidates_ += allPairs_ ? cells_ * (cells_ - 1) : 1;
        return allPairs_ ? judge_.everyStart(maze) : judge_.ownStarts(maze);
    }

    // Tells the progress after a maze; false when the caller wants the search to stop or the work
    // allowed is done.
    bool goOn(std::int64_t tried) {
        const GenerateBest best = best_ ? GenerateBest{best_->shortestWin, false, std::nullopt, &best_->maze} : GenerateBest{};
        return goOnGenerating(request_, progress_, GenerateStep{tried, judge_.searched(), best});
    }

    void remember(const Maze& judgedMaze, const Judged& worth) {
        if (worth.win <= (best_ ? best_->shortestWin : 0)) return;
        Maze maze = judgedMaze;
        maze.startAt(worth.hero, worth.monster);
        best_ = GeneratedLevel{std::move(maze), worth.win, 0};
    }

    // Hill climbing that takes sideways steps: a change is kept when the longest shortest win
    // grows or stays the same, and a climb that has not gained for a while starts again.
    void searchByChanges() {
        Maze current;
        Judged worth;
        std::int64_t sinceGain = 0;
        std::int32_t climbBest = 0;
        const std::int64_t stall = kStallPerCell * cells_;
        for (std::int64_t tried = 1; tried <= request_.tries; ++tried) {
            if (tried == 1 || sinceGain >= stall) {
                current = drawRandomMaze();
                worth = judge(current);
                climbBest = worth.win;
                sinceGain = 0;
            } else {
                Maze changed = current;
                changeMaze(changed, random_, !allPairs_);
                Judged changedWorth = judge(changed);
                if (changedWorth.win >= worth.win) current = std::move(changed), worth = changedWorth;
                if (worth.win > climbBest) {
                    climbBest = worth.win;
                    sinceGain = 0;
                } else {
                    ++sinceGain;
                }
            }
            remember(current, worth);
            if (!goOn(tried)) break;
        }
    }

    const GenerateRequest& request_;
    const GenerateProgress& progress_;
    std::mt19937_64 random_;
    const std::int64_t cells_;
    const bool allPairs_;
    std::int64_t candidates_ = 0;
    std::optional<GeneratedLevel> best_;
    MazeJudge judge_;
};

}  // namespace

void boundGenerate(GenerateRequest& request, std::optional<std::int64_t> tries, bool timed) {
    request.tries = tries ? *tries : kUnbounded;
    request.positions = tries || timed ? kUnbounded : kDefaultPositions;
}

bool goOnGenerating(const GenerateRequest& request, const GenerateProgress& progress, const GenerateStep& step) {
    if (progress && !progress(step)) return false;
    return step.positions < request.positions;
}

std::optional<GeneratedLevel> generateLevel(const GenerateRequest& request, const GenerateProgress& progress) {
    if (generateRequestFault(request)) return std::nullopt;
    if (request.method == GenerateMethod::Deep) return searchForDepth(request, progress);
    return LevelSearch(request, progress).run();
}
