// Judging a maze: the shortest win from every pair of start cells, and whether ignoring the Brugak wins.
#include "analysis/generator.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "analysis/deep_search.h"
#include "analysis/position_index.h"
#include "analysis/shortest_walks.h"
#include "analysis/solver.h"
#include "analysis/turn_table.h"

namespace {

constexpr std::uint32_t kNoPosition = std::numeric_limits<std::uint32_t>::max();

}  // namespace

const std::vector<std::int32_t>& EveryStartSearch::shortestWins(const Maze& maze) {
    const TurnTable turns(maze);
    const std::uint32_t cells = turns.cells();
    const PositionIndex index(cells);
    const auto positions = static_cast<std::size_t>(index.count());
    constexpr std::size_t kKeys = std::size(kSearchKeys);
    // Every turn from every position, played forward; the holes of the index are never read.
    target_.resize(positions * kKeys);
    end_.assign(positions + 1, 0);
    wins_.assign(positions, 0);
    queue_.clear();
    for (std::uint32_t hero = 0; hero < cells; ++hero) {
        for (std::uint32_t monster = 0; monster < cells; ++monster) {
            const std::uint32_t p = index.of(hero, monster);
            for (std::size_t k = 0; k < kKeys; ++k) {
                const TurnTable::Turn turn = turns.play(hero, monster, k);
                if (turn.end == TurnTable::End::Escaped && wins_[p] == 0) {
                    wins_[p] = 1;
                    queue_.push_back(p);
                }
                std::uint32_t& target = target_[p * kKeys + k];
                target = kNoPosition;
                if (turn.end != TurnTable::End::Playing) continue;
                target = index.of(turn.hero, turn.monster);
                ++end_[target];
            }
        }
    }
    // The turns reversed, grouped by the position they lead to: q's come from
    // predecessors_[end_[q] .. end_[q + 1]) once each group has been filled from its end.
    for (std::size_t q = 1; q <= positions; ++q) end_[q] += end_[q - 1];
    predecessors_.resize(end_[positions]);
    for (std::uint32_t hero = 0; hero < cells; ++hero) {
        for (std::uint32_t monster = 0; monster < cells; ++monster) {
            const std::uint32_t p = index.of(hero, monster);
            for (std::size_t k = 0; k < kKeys; ++k)
                if (const std::uint32_t q = target_[p * kKeys + k]; q != kNoPosition) predecessors_[--end_[q]] = p;
        }
    }
    // Backward from the positions one turn from a win: the first visit is the shortest win.
    for (std::size_t head = 0; head < queue_.size(); ++head) {
        const std::uint32_t q = queue_[head];
        for (std::uint32_t i = end_[q]; i < end_[q + 1]; ++i) {
            const std::uint32_t p = predecessors_[i];
            if (wins_[p] != 0) continue;
            wins_[p] = wins_[q] + 1;
            queue_.push_back(p);
        }
    }
    return wins_;
}

std::vector<std::int32_t> shortestWinsFromEveryStart(const Maze& maze) { return EveryStartSearch().shortestWins(maze); }

bool someShortestWalkWins(const Maze& maze) {
    if (maze.heroStart == maze.exitPos) return true;
    ShortestWalks walks;
    walks.reset(maze);
    return walks.win(maze.heroStart, maze.monsterStart);
}

namespace {

const std::string kPuzzle = "a level that can be won and needs the Brugak to be reckoned with";

// Boards of two rows or more on which no maze the generator makes has such a level, every maze
// and every start pair tried: the Brugak, moving across before down, covers them all.
constexpr Position kBoardsWithoutPuzzles[] = {{2, 2}, {3, 2}};

}  // namespace

std::optional<std::string> generateSizeFault(std::int32_t width, std::int32_t height) {
    const std::int64_t cells = std::int64_t{width} * height;
    const std::string board = "a board of " + std::to_string(width) + " by " + std::to_string(height);
    if (width < 1 || height < 1 || cells < kMinGenerateCells || cells > kMaxGenerateCells)
        return board + " has " + std::to_string(cells) + " cells; it needs " + std::to_string(kMinGenerateCells) + " to " +
               std::to_string(kMaxGenerateCells);
    // A corridor: Corvel can never get round the Brugak, so walking straight to the exit is the
    // only win there is, and nothing else is ever needed.
    if (width == 1 || height == 1)
        return board + " is a single corridor, where the only way to win is to walk straight to the exit: no maze on it gives " +
               kPuzzle;
    if (std::find(std::begin(kBoardsWithoutPuzzles), std::end(kBoardsWithoutPuzzles), Position{width, height}) !=
        std::end(kBoardsWithoutPuzzles))
        return board + " is too small: no maze on it gives " + kPuzzle;
    return std::nullopt;
}

std::optional<std::string> generateRequestFault(const GenerateRequest& request) {
    if (auto fault = generateSizeFault(request.width, request.height)) return fault;
    return request.method == GenerateMethod::Deep ? deepSearchFault(request) : std::nullopt;
}

std::string noLevelFound(std::int64_t tried) {
    return "none of the " + std::to_string(tried) + (tried == 1 ? " maze" : " mazes") + " judged gave " + kPuzzle;
}
