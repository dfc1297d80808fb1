// The models of players, played on the table of positions with their fates known beforehand.
#include "analysis/player_models.h"

#include <algorithm>
#include <limits>

#include "analysis/exit_distance.h"
#include "analysis/split_mix.h"

namespace {

using Node = PositionGraph::Node;

// A cell from which no moves reach the exit is farther than any other.
std::uint32_t farthestFirst(std::int32_t steps) {
    return steps < 0 ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(steps);
}

}  // namespace

// A key the player may take, and what it prefers it by; smaller is better after `lasting`.
struct PlayerModels::Choice {
    Node to = PositionGraph::kCaught;
    std::size_t key = 0;
    std::uint32_t lasting = 0;  // the turns it can see itself lasting after the key, up to k - 1
    std::uint32_t visits = 0;
    std::uint32_t exitSteps = 0;
};

PlayerModels::PlayerModels(const Maze& maze, const PositionGraph& graph, const PositionFates& fates)
    : graph_(graph), fates_(fates), exitSteps_(heroStepsToExit(maze)), visits_(graph.size(), 0), visitStamps_(graph.size(), 0) {}

void PlayerModels::visit(Node p) {
    if (visitStamps_[p] != stamp_) visitStamps_[p] = stamp_, visits_[p] = 0;
    ++visits_[p];
}

PlayerModels::Choice PlayerModels::bestKey(Node at, std::int32_t k) const {
    Choice best;
    const auto sight = static_cast<std::uint32_t>(k - 1);
    // In the key order, so that a later key replaces an earlier one only when strictly better.
    for (std::size_t key = 0; key < PositionGraph::kKeys; ++key) {
        const Node to = graph_.leadsTo(at, key);
        if (!PositionGraph::isPosition(to)) continue;  // refused or caught: no key that wins is here
        const Choice choice{to, key, std::min(fates_.turnsAlive[to], sight), visitStamps_[to] == stamp_ ? visits_[to] : 0,
                            farthestFirst(exitSteps_[graph_.hero(to)])};
        const bool better = best.to == PositionGraph::kCaught || choice.lasting > best.lasting ||
                            (choice.lasting == best.lasting &&
                             (choice.visits < best.visits || (choice.visits == best.visits && choice.exitSteps < best.exitSteps)));
        if (better) best = choice;
    }
    return best;
}

bool PlayerModels::lookingAheadWins(Node start, std::int32_t k, std::int64_t turnsAllowed, std::string* typed) {
    ++stamp_;
    Node at = start;
    visit(at);
    if (typed) typed->clear();
    for (std::int64_t turn = 0;; ++turn) {
        if (fates_.turnsToWin[at] <= static_cast<std::uint32_t>(k)) {
            if (typed) *typed += keysOfShortestWin(at);
            return true;
        }
        if (turn == turnsAllowed || !fates_.winnable(at)) return false;
        const Choice choice = bestKey(at, k);
        if (choice.to == PositionGraph::kCaught) return false;
        if (typed) *typed += kSearchKeys[choice.key];
        ++turnsPlayed_;
        at = choice.to;
        visit(at);
    }
}

std::string PlayerModels::keysOfShortestWin(Node at) const {
    std::string keys;
    for (bool stepped = true; stepped && PositionGraph::isPosition(at);) {
        stepped = false;
        for (std::size_t key = 0; key < PositionGraph::kKeys && !stepped; ++key) {
            const Node to = graph_.leadsTo(at, key);
            stepped = to == PositionGraph::kEscapes ||
                      (PositionGraph::isPosition(to) && fates_.turnsToWin[to] + 1 == fates_.turnsToWin[at]);
            if (stepped) keys += kSearchKeys[key], at = to;
        }
    }
    return keys;
}

std::int64_t PlayerModels::lookaheadTurns(Node start) const { return kLookaheadTurnsPerWinKey * fates_.turnsToWin[start]; }

std::optional<std::int32_t> PlayerModels::lookahead(Node start, std::int32_t from) {
    if (!fates_.winnable(start)) return std::nullopt;
    const auto most = static_cast<std::int32_t>(std::min<std::uint32_t>(fates_.turnsToWin[start], kMostLookahead));
    for (std::int32_t k = std::max(from, 1); k <= most; ++k)
        if (lookingAheadWins(start, k, lookaheadTurns(start))) return k;
    return std::nullopt;
}

bool PlayerModels::shallowerWins(Node start, std::int32_t k) {
    if (!fates_.winnable(start)) return false;
    const auto most = static_cast<std::int32_t>(std::min<std::uint32_t>(fates_.turnsToWin[start], kMostLookahead));
    for (std::int32_t shallower = std::min(k - 1, most); shallower >= 1; --shallower)
        if (lookingAheadWins(start, shallower, lookaheadTurns(start))) return true;
    return false;
}

std::int32_t PlayerModels::randomEscapes(Node start, std::int32_t playouts, std::int64_t turnsAllowed) const {
    // The keys a game may draw from each position, gathered once: the games take millions of turns.
    // A position from which no win is left offers none, which ends a game there as it ends one
    // where every key gets Corvel caught.
    constexpr std::size_t kKeys = PositionGraph::kKeys;
    std::vector<Node> drawn(std::size_t{graph_.size()} * kKeys);
    std::vector<std::uint8_t> drawable(graph_.size(), 0);
    for (Node p = 0; p < graph_.size(); ++p) {
        for (std::size_t key = 0; key < kKeys && fates_.winnable(p); ++key) {
            const Node to = graph_.leadsTo(p, key);
            if (PositionGraph::isPosition(to) || to == PositionGraph::kEscapes) drawn[p * kKeys + drawable[p]++] = to;
        }
    }
    std::int32_t escapes = 0;
    for (std::int32_t game = 0; game < playouts; ++game) {
        SplitMix64 random(static_cast<std::uint64_t>(game));
        Node at = start;
        std::int64_t turn = 0;
        while (turn < turnsAllowed && drawable[at] != 0) {
            at = drawn[at * kKeys + random.below(drawable[at])];
            ++turn;
            if (at == PositionGraph::kEscapes) {
                ++escapes;
                break;
            }
        }
        turnsPlayed_ += turn;
    }
    return escapes;
}

std::int64_t PlayerModels::lockOuts() const {
    std::int64_t count = 0;
    for (Node p = 0; p < graph_.size(); ++p) count += fates_.lockedOut(p);
    return count;
}
