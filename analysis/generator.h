// Searching for hard levels: mazes improved one wall at a time, or random ones, each judged with
// every pair of start cells.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/maze_making.h"
#include "game/maze.h"

// Boards the generator accepts. Up to kMaxAllPairsCells cells every pair of start cells of a maze
// is judged at once; larger boards try one random pair of start cells per maze.
inline constexpr std::int32_t kMinGenerateCells = 2;
inline constexpr std::int32_t kMaxGenerateCells = 4096;
inline constexpr std::int32_t kMaxAllPairsCells = 1024;

// More tries than a machine judges in days, or seconds past a day: a larger number is a slip of
// the finger.
inline constexpr std::uint64_t kMostTries = 1'000'000'000;
inline constexpr std::uint64_t kMostSeconds = 86'400;
// No bound on the tries or on the work.
inline constexpr std::int64_t kUnbounded = std::numeric_limits<std::int64_t>::max();

enum class GenerateMethod {
    Search,  // change one wall of the maze at a time, keeping changes that make it no easier
    Random,  // draw every maze afresh
    Deep,    // as Search, but for the deepest level whose win is short enough (deep_search.h)
};

// The methods by the names corvel-level's --method and the editor give them.
inline constexpr std::pair<std::string_view, GenerateMethod> kGenerateMethods[] = {
    {"search", GenerateMethod::Search}, {"random", GenerateMethod::Random}, {"deep", GenerateMethod::Deep}};
inline std::optional<GenerateMethod> methodNamed(std::string_view name) {
    for (const auto& [named, method] : kGenerateMethods)
        if (named == name) return method;
    return std::nullopt;
}

// The longest shortest win the deep method looks at by default: a level that asks for depth, not
// for a long walk.
inline constexpr std::int32_t kDefaultMaxKeys = 100;

struct GenerateRequest {
    std::int32_t width = 6;
    std::int32_t height = 7;
    std::uint64_t seed = 1;
    std::int64_t tries = 1000;  // mazes judged at most
    GenerateMethod method = GenerateMethod::Search;
    // Positions of Corvel and the Brugak searched at most, over all the mazes judged; the search
    // ends after the maze that reaches it, so the mazes judged, as tries, make the same level.
    std::int64_t positions = kUnbounded;
    std::int32_t maxKeys = kDefaultMaxKeys;  // the deep method's cap on the shortest win
};

// The bounds of a run as generate takes its options: the tries when given; else none but the
// clock's, when seconds are given; else the default, a budget of work that takes a few seconds
// whatever the board's size (counted in positions searched, not in time, so that the same
// request always gives the same level).
void boundGenerate(GenerateRequest& request, std::optional<std::int64_t> tries, bool timed);

// Why a board of this size cannot be generated, for people; nothing when it can.
std::optional<std::string> generateSizeFault(std::int32_t width, std::int32_t height);
// The same for a whole request: its board, and what its method takes.
std::optional<std::string> generateRequestFault(const GenerateRequest& request);
// Why generate wrote no level after judging `tried` mazes, for people.
std::string noLevelFound(std::int64_t tried);

struct GeneratedLevel {
    Maze maze;
    std::int32_t shortestWin = 0;
    std::int64_t candidates = 0;  // levels judged: each maze with each pair of start cells tried on it
};

// The best level found so far, as the progress line tells it.
struct GenerateBest {
    std::int32_t shortestWin = 0;  // 0 before any
    bool byDepth = false;          // the deep method's, which also gives its lookahead
    std::optional<std::int32_t> lookahead;
    const Maze* level = nullptr;   // the level itself with its starts, for the length of the call
};

// How far a search has got, told after every maze judged.
struct GenerateStep {
    std::int64_t tried = 0;      // mazes judged
    std::int64_t positions = 0;  // positions of Corvel and the Brugak searched
    GenerateBest best;
};

// Told after every maze; the search stops early when it answers false.
using GenerateProgress = std::function<bool(const GenerateStep& step)>;
// Tells `progress` of the step after a maze, when there is one to tell: whether the search goes
// on, which it does not when the listener answers false or the work allowed is done.
bool goOnGenerating(const GenerateRequest& request, const GenerateProgress& progress, const GenerateStep& step);

// The level, among those tried, whose shortest win is longest (the deepest by the deep method,
// deep_search.h) and in which walking a shortest path to the exit while ignoring the Brugak never
// wins; nothing if no try gave one, or the request is at fault (generateRequestFault). The same
// request always gives the same level (when the search runs to the end of its tries or its work).
std::optional<GeneratedLevel> generateLevel(const GenerateRequest& request, const GenerateProgress& progress = {});

// For every start pair, the length of the shortest win, by PositionIndex (position_index.h): 0
// where the game cannot be won, and in the index's holes. One backward search from the winning positions answers all.
std::vector<std::int32_t> shortestWinsFromEveryStart(const Maze& maze);

// The same, keeping its memory from one maze to the next: a search judges thousands of mazes.
class EveryStartSearch {
public:
    // Valid until the next call.
    const std::vector<std::int32_t>& shortestWins(const Maze& maze);

private:
    std::vector<std::uint32_t> target_, end_, predecessors_, queue_;
    std::vector<std::int32_t> wins_;
};

// Whether walking some shortest path to the exit from the level's starts, ignoring the Brugak,
// wins; such a level is no puzzle.
bool someShortestWalkWins(const Maze& maze);
