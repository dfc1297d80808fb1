// The table of turns between positions, played once with the turn tables, and the fates of its
// positions found by searching it backward.
#include "analysis/position_graph.h"

#include <algorithm>

#include "analysis/position_index.h"
#include "analysis/search_memory.h"

namespace {

inline void prefetch([[maybe_unused]] const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#endif
}

PositionGraph::Node targetOf(const TurnTable::Turn& turn, auto&& nodeOf) {
    switch (turn.end) {
        case TurnTable::End::Playing: return nodeOf(turn.hero, turn.monster);
        case TurnTable::End::Escaped: return PositionGraph::kEscapes;
        case TurnTable::End::Caught: return PositionGraph::kCaught;
        default: return PositionGraph::kRefused;
    }
}

}  // namespace

PositionGraph PositionGraph::reachableFrom(const Maze& maze) {
    const TurnTable turns(maze);
    // Brugak first: the positions one position leads to mostly share the Brugak's cell, so their
    // entries lie side by side (see BrugakFirstIndex).
    const BrugakFirstIndex index(maze);
    // Position -> 1 + its node, or 0 while not reached: zeroed pages, touched only where reached.
    const SearchMemory memory = zeroedSearchMemory(static_cast<std::size_t>(index.count()) * sizeof(Node));
    auto* const nodeOfIndex = static_cast<Node*>(memory.get());
    PositionGraph graph;
    std::vector<std::uint32_t> positions{index.of(maze, maze.heroStart, maze.monsterStart)};
    nodeOfIndex[positions[0]] = 1;
    // The turns of a batch of positions are played first and the entries they lead to fetched
    // ahead, so that the misses on the scattered entries overlap instead of queueing.
    constexpr std::size_t kBatch = 16;
    TurnTable::Turn played[kBatch][kKeys];
    for (std::size_t first = 0, count = 0; first < positions.size(); first += count) {
        count = std::min(kBatch, positions.size() - first);
        for (std::size_t b = 0; b < count; ++b) {
            const TurnTable::Cell hero = index.hero(positions[first + b]), monster = index.monster(positions[first + b]);
            for (std::size_t k = 0; k < kKeys; ++k) {
                played[b][k] = turns.play(hero, monster, k);
                if (played[b][k].end == TurnTable::End::Playing) prefetch(&nodeOfIndex[index.of(played[b][k].hero, played[b][k].monster)]);
            }
        }
        for (std::size_t b = 0; b < count; ++b) {
            graph.heroes_.push_back(index.hero(positions[first + b]));
            for (const TurnTable::Turn& turn : played[b]) {
                graph.targets_.push_back(targetOf(turn, [&](TurnTable::Cell hero, TurnTable::Cell monster) {
                    const std::uint32_t p = index.of(hero, monster);
                    if (nodeOfIndex[p] == 0) positions.push_back(p), nodeOfIndex[p] = static_cast<Node>(positions.size());
                    return nodeOfIndex[p] - 1;
                }));
            }
        }
    }
    graph.reverseTurns();
    return graph;
}

PositionGraph PositionGraph::everyPosition(const Maze& maze) {
    const TurnTable turns(maze);
    const std::uint32_t cells = turns.cells();
    auto nodeOf = [&](TurnTable::Cell hero, TurnTable::Cell monster) { return hero * cells + monster; };
    PositionGraph graph;
    graph.heroes_.reserve(std::size_t{cells} * cells);
    graph.targets_.reserve(std::size_t{cells} * cells * kKeys);
    for (TurnTable::Cell hero = 0; hero < cells; ++hero) {
        for (TurnTable::Cell monster = 0; monster < cells; ++monster) {
            graph.heroes_.push_back(hero);
            for (std::size_t k = 0; k < kKeys; ++k) graph.targets_.push_back(targetOf(turns.play(hero, monster, k), nodeOf));
        }
    }
    graph.reverseTurns();
    return graph;
}

// The turns grouped by the position they lead to: each group is filled from its end.
void PositionGraph::reverseTurns() {
    firstSource_.assign(size() + 1, 0);
    for (Node q : targets_)
        if (isPosition(q)) ++firstSource_[q + 1];
    for (std::size_t q = 0; q < size(); ++q) firstSource_[q + 1] += firstSource_[q];
    sources_.resize(firstSource_[size()]);
    std::vector<std::uint32_t> filled(firstSource_.begin(), firstSource_.end() - 1);
    for (Node p = 0; p < size(); ++p)
        for (std::size_t k = 0; k < kKeys; ++k)
            if (const Node q = leadsTo(p, k); isPosition(q)) sources_[filled[q]++] = p;
}

PositionFates::PositionFates(const PositionGraph& graph)
    : turnsToWin(graph.size(), kNever), turnsAlive(graph.size(), kNever) {
    // The shortest wins: backward, breadth first, from the positions with a key that escapes.
    std::vector<PositionGraph::Node> queue;
    // The lasting turns, from the end: a position's are known once those of every position it
    // leads to are; those never known lie on a loop or next to an escape, and last for ever.
    std::vector<std::uint32_t> unknownTargets(graph.size(), 0), longest(graph.size(), 0);
    std::vector<PositionGraph::Node> known;
    for (PositionGraph::Node p = 0; p < graph.size(); ++p) {
        bool escapes = false;
        for (std::size_t k = 0; k < PositionGraph::kKeys; ++k) {
            const PositionGraph::Node q = graph.leadsTo(p, k);
            escapes |= q == PositionGraph::kEscapes;
            unknownTargets[p] += PositionGraph::isPosition(q);
        }
        if (escapes) {
            turnsToWin[p] = 1;
            queue.push_back(p);
        } else if (unknownTargets[p] == 0) {
            turnsAlive[p] = 0;
            known.push_back(p);
        }
    }
    for (std::size_t head = 0; head < queue.size(); ++head)
        for (PositionGraph::Node p : graph.comingInto(queue[head]))
            if (turnsToWin[p] == kNever) turnsToWin[p] = turnsToWin[queue[head]] + 1, queue.push_back(p);
    for (std::size_t head = 0; head < known.size(); ++head) {
        const PositionGraph::Node q = known[head];
        for (PositionGraph::Node p : graph.comingInto(q)) {
            longest[p] = std::max(longest[p], turnsAlive[q] + 1);
            // A position with a key that escapes lasts for ever, whatever its other keys do.
            if (--unknownTargets[p] == 0 && turnsToWin[p] != 1) turnsAlive[p] = longest[p], known.push_back(p);
        }
    }
}
