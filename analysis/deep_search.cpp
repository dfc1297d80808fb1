// The search for depth: every pair of starts of a maze judged on one table of its positions, the
// shallow ones turned away after a game or two, and the climb over mazes of the search method.
#include "analysis/deep_search.h"

#include <algorithm>

#include "analysis/depth.h"
#include "analysis/maze_making.h"
#include "analysis/player_models.h"
#include "analysis/solver.h"

namespace {

// A climb starts again from a fresh maze after this many changes per cell without a deeper level:
// fewer than the search method's, since each change costs many games of the models.
constexpr std::int64_t kStallPerCell = 3;

using Node = PositionGraph::Node;

// A level found and how deep it is. Its random games are played only when a tie asks for them.
struct Found {
    Maze level;  // the maze with its starts
    std::int32_t shortestWin = 0;
    std::optional<std::int32_t> lookahead;
    std::int32_t lockOutTraps = 0;
    std::optional<std::int32_t> randomEscapes;

    // What the lookahead counts as when no player up to the cap wins: deeper than any.
    std::int32_t lookaheadRank() const { return lookahead.value_or(kMostLookahead + 1); }

    std::int32_t escapes() {
        if (!randomEscapes) {
            const PositionGraph graph = PositionGraph::reachableFrom(level);
            const PositionFates fates(graph);
            randomEscapes = PlayerModels(level, graph, fates).randomEscapes(0, kRandomPlayouts, kPlayoutTurnsPerWinKey * shortestWin);
        }
        return *randomEscapes;
    }
};

// compareDepth's order, with the random games played only when the rest ties.
std::weak_ordering compareFound(Found& a, Found& b) {
    if (a.lookaheadRank() != b.lookaheadRank()) return a.lookaheadRank() <=> b.lookaheadRank();
    if (a.lockOutTraps != b.lockOutTraps) return a.lockOutTraps <=> b.lockOutTraps;
    return b.escapes() <=> a.escapes();
}

// The deepest pair of starts of one maze, on the table of all its positions.
class MazeJudge {
public:
    MazeJudge(const Maze& maze, std::int32_t maxKeys)
        : maze_(maze), graph_(PositionGraph::everyPosition(maze)), fates_(graph_), players_(maze, graph_, fates_), maxKeys_(maxKeys) {}

    // The deepest level of the maze when it is at least as deep as `bar`, a level of another maze
    // (a change that keeps the depth is a step sideways, which the climb takes); among equals, the
    // first of the longest wins.
    std::optional<Found> deepest(Found* bar) {
        std::optional<Found> best;
        for (Node start : startsLongestFirst()) {
            Found* const toBeat = best ? &*best : bar;
            // The lookahead is at most the win: a shorter win cannot come up to the level to beat.
            if (toBeat && static_cast<std::int32_t>(fates_.turnsToWin[start]) < toBeat->lookaheadRank()) break;
            if (auto found = judge(start, toBeat, toBeat == &*best)) best = std::move(found);
        }
        return best;
    }

private:
    std::uint32_t cells() const { return static_cast<std::uint32_t>(maze_.cells.size()); }
    Position heroAt(Node p) const { return placeOf(maze_, static_cast<std::int32_t>(graph_.hero(p))); }
    Position brugakAt(Node p) const { return placeOf(maze_, static_cast<std::int32_t>(p % cells())); }

    // The pairs of starts on two cells whose win takes from 1 to maxKeys keys, longest first.
    std::vector<Node> startsLongestFirst() const {
        std::vector<Node> starts;
        for (Node p = 0; p < graph_.size(); ++p) {
            const std::uint32_t win = fates_.turnsToWin[p];
            if (heroAt(p) != brugakAt(p) && win != PositionFates::kNever && win <= static_cast<std::uint32_t>(maxKeys_))
                starts.push_back(p);
        }
        std::stable_sort(starts.begin(), starts.end(), [&](Node a, Node b) { return fates_.turnsToWin[a] > fates_.turnsToWin[b]; });
        return starts;
    }

    // The level with these starts, when it is deeper than `toBeat` (or as deep, unless `strictly`).
    std::optional<Found> judge(Node start, Found* toBeat, bool strictly) {
        const std::int32_t bar = toBeat ? toBeat->lookaheadRank() : 1;
        if (players_.shallowerWins(start, bar)) return std::nullopt;
        Found found;
        found.lookahead = players_.lookahead(start, bar);
        found.level = maze_;
        found.level.startAt(heroAt(start), brugakAt(start));
        const std::string keys = solveLevel(found.level).keys;
        found.shortestWin = static_cast<std::int32_t>(keys.size());
        const auto lockOutTurns = turnsWhereAnotherKey(graph_, start, keys, [&](Node to) {
            return PositionGraph::isPosition(to) && fates_.lockedOut(to);
        });
        found.lockOutTraps = static_cast<std::int32_t>(lockOutTurns->size());
        if (toBeat) {
            const auto order = compareFound(found, *toBeat);
            if (std::is_lt(order) || (strictly && order == std::weak_ordering::equivalent)) return std::nullopt;
        }
        if (someShortestWalkWins(found.level)) return std::nullopt;
        return found;
    }

    const Maze& maze_;
    const PositionGraph graph_;
    const PositionFates fates_;
    PlayerModels players_;
    const std::int32_t maxKeys_;
};

class DepthSearch {
public:
    DepthSearch(const GenerateRequest& request, const GenerateProgress& progress)
        : request_(request), progress_(progress), random_(request.seed), cells_(std::int64_t{request.width} * request.height) {}

    // The search method's climb, judged by depth.
    std::optional<GeneratedLevel> run() {
        Maze current;
        std::optional<Found> worth, climbBest;
        std::int64_t sinceGain = 0;
        for (std::int64_t tried = 1; tried <= request_.tries; ++tried) {
            if (tried == 1 || sinceGain >= kStallPerCell * cells_) {
                current = randomMaze(random_, request_.width, request_.height);
                worth = judge(current, nullptr);
                climbBest = worth;
                sinceGain = 0;
            } else {
                Maze changed = current;
                changeMaze(changed, random_, false);
                if (auto changedWorth = judge(changed, worth ? &*worth : nullptr)) current = std::move(changed), worth = std::move(changedWorth);
                if (worth && (!climbBest || std::is_gt(compareFound(*worth, *climbBest)))) {
                    climbBest = worth;
                    sinceGain = 0;
                } else {
                    ++sinceGain;
                }
            }
            if (worth && (!best_ || std::is_gt(compareFound(*worth, *best_)))) best_ = worth;
            if (progress_ && !progress_(tried, progressOf(best_))) break;
        }
        if (!best_) return std::nullopt;
        return GeneratedLevel{best_->level, best_->shortestWin, candidates_};
    }

private:
    std::optional<Found> judge(const Maze& maze, Found* bar) {
        candidates_ += cells_ * (cells_ - 1);
        return MazeJudge(maze, request_.maxKeys).deepest(bar);
    }

    static GenerateBest progressOf(const std::optional<Found>& best) {
        if (!best) return GenerateBest{0, true, std::nullopt, nullptr};
        return GenerateBest{best->shortestWin, true, best->lookahead, &best->level};
    }

    const GenerateRequest& request_;
    const GenerateProgress& progress_;
    std::mt19937_64 random_;
    const std::int64_t cells_;
    std::int64_t candidates_ = 0;
    std::optional<Found> best_;
};

}  // namespace

std::optional<std::string> deepSearchFault(const GenerateRequest& request) {
    const std::int64_t cells = std::int64_t{request.width} * request.height;
    if (cells > kMaxTrapCountCells)
        return "--method deep measures boards of up to " + std::to_string(kMaxTrapCountCells) + " cells, and " +
               std::to_string(request.width) + " by " + std::to_string(request.height) + " has " + std::to_string(cells);
    if (request.maxKeys < 1 || request.maxKeys > kMostMaxKeys)
        return "the cap on the shortest win must be from 1 to " + std::to_string(kMostMaxKeys) + " keys";
    return std::nullopt;
}

std::optional<GeneratedLevel> searchForDepth(const GenerateRequest& request, const GenerateProgress& progress) {
    if (generateRequestFault(request)) return std::nullopt;
    return DepthSearch(request, progress).run();
}
