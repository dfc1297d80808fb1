// The search for depth: every pair of starts of a maze judged on one table of its positions, the
// shallow ones turned away after a game or two, and the climb over mazes of the search method,
// which stops at the tries or the work allowed.
#include "analysis/deep_search.h"

#include <algorithm>

#include "analysis/depth.h"
#include "analysis/maze_making.h"
#include "analysis/player_models.h"
#include "analysis/shortest_walks.h"
#include "analysis/solver.h"

namespace {

// A climb starts again from a fresh maze after this many changes per cell without a deeper level:
// fewer than the search method's, since each change costs many games of the models.
constexpr std::int64_t kStallPerCell = 3;
// The work of the models, in the positions the search method counts its work in (level_search.cpp):
// making a table of positions with the turns between them and their fates costs about as much as
// searching two positions for each of its positions; a turn of a player looking ahead about as much
// as one; random play's turns, a few lookups each, four of them as much as one.
constexpr std::int64_t kWorkPerTablePosition = 2;
constexpr std::int64_t kRandomTurnsPerPosition = 4;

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

    // Playing them adds their work to `searched`.
    std::int32_t escapes(std::int64_t& searched) {
        if (!randomEscapes) {
            const PositionGraph graph = PositionGraph::reachableFrom(level);
            const PositionFates fates(graph);
            const PlayerModels players(level, graph, fates);
            randomEscapes = players.randomEscapes(0, kRandomPlayouts, kPlayoutTurnsPerWinKey * shortestWin);
            searched += kWorkPerTablePosition * graph.size() + players.turnsPlayed() / kRandomTurnsPerPosition;
        }
        return *randomEscapes;
    }
};

// compareDepth's order, with the random games played only when the rest ties; their work is added
// to `searched`.
std::weak_ordering compareFound(Found& a, Found& b, std::int64_t& searched) {
    if (a.lookaheadRank() != b.lookaheadRank()) return a.lookaheadRank() <=> b.lookaheadRank();
    if (a.lockOutTraps != b.lockOutTraps) return a.lockOutTraps <=> b.lockOutTraps;
    return b.escapes(searched) <=> a.escapes(searched);
}

// The deepest pair of starts of one maze, on the table of all its positions. It adds the work it
// does to `searched`: the table, the models' games, the solving and the walks.
class MazeJudge {
public:
    MazeJudge(const Maze& maze, std::int32_t maxKeys, std::int64_t& searched)
        : maze_(maze), graph_(PositionGraph::everyPosition(maze)), fates_(graph_), players_(maze, graph_, fates_), maxKeys_(maxKeys),
          searched_(searched) {
        walks_.reset(maze);
        searched_ += kWorkPerTablePosition * graph_.size();
    }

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
        searched_ += players_.turnsPlayed() + walks_.answered();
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
        const Solution solution = solveLevel(found.level);
        searched_ += solution.positionsReached;
        const std::string& keys = solution.keys;
        found.shortestWin = static_cast<std::int32_t>(keys.size());
        const auto lockOutTurns = turnsWhereAnotherKey(graph_, start, keys, [&](Node to) {
            return PositionGraph::isPosition(to) && fates_.lockedOut(to);
        });
        found.lockOutTraps = static_cast<std::int32_t>(lockOutTurns->size());
        if (toBeat) {
            const auto order = compareFound(found, *toBeat, searched_);
            if (std::is_lt(order) || (strictly && order == std::weak_ordering::equivalent)) return std::nullopt;
        }
        if (walks_.win(found.level.heroStart, found.level.monsterStart)) return std::nullopt;
        return found;
    }

    const Maze& maze_;
    const PositionGraph graph_;
    const PositionFates fates_;
    PlayerModels players_;
    const std::int32_t maxKeys_;
    // The walks that ignore the Brugak, answered once a position for all the pairs of the maze.
    ShortestWalks walks_;
    std::int64_t& searched_;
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
                if (worth && (!climbBest || std::is_gt(compareFound(*worth, *climbBest, searched_)))) {
                    climbBest = worth;
                    sinceGain = 0;
                } else {
                    ++sinceGain;
                }
            }
            if (worth && (!best_ || std::is_gt(compareFound(*worth, *best_, searched_)))) best_ = worth;
            if (!goOnGenerating(request_, progress_, GenerateStep{tried, searched_, progressOf(best_)})) break;
        }
        if (!best_) return std::nullopt;
        return GeneratedLevel{best_->level, best_->shortestWin, candidates_};
    }

private:
    std::optional<Found> judge(const Maze& maze, Found* bar) {
        candidates_ += cells_ * (cells_ - 1);
        return MazeJudge(maze, request_.maxKeys, searched_).deepest(bar);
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
    std::int64_t searched_ = 0;  // positions, as generate counts its work (GenerateStep)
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
