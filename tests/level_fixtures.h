// The tests' mazes: one way to build a board, the corridor several suites play in, random levels.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "game/maze.h"

// A board of `size` with these cell codes (row-major) and the exit at `exit`; both pieces start
// at (0, 0) until a test places them (Maze::startAt).
inline Maze mazeOf(Position size, std::vector<std::int32_t> cells, Position exit) {
    Maze maze;
    maze.size = size;
    maze.cells = std::move(cells);
    maze.exitPos = exit;
    return maze;
}

// The same with every cell `code`.
inline Maze boardOf(Position size, std::int32_t code, Position exit) {
    return mazeOf(size, std::vector<std::int32_t>(static_cast<std::size_t>(size.x * size.y), code), exit);
}

// A corridor of five cells with the exit just past its right end.
inline Maze corridor() {
    constexpr std::int32_t kThrough = kOpenLeft | kOpenRight;
    return mazeOf({5, 1}, {kOpenRight, kThrough, kThrough, kThrough, kThrough}, {5, 0});
}

// A board drawn as `corvel-level show` draws it: rows of "+---+" walls (three spaces where a side
// is open) between rows of cells three characters wide with "|" sides, C on Corvel's start and B
// on the Brugak's. Each side is read once for the two cells it parts, so the walls agree; a gap in
// the outer wall opens that side, which leads to `exit` if it lies there.
inline Maze mazeFromPicture(const std::vector<std::string>& rows, Position exit) {
    const auto width = static_cast<std::int32_t>(rows[0].size() / 4), height = static_cast<std::int32_t>(rows.size() / 2);
    Maze maze = boardOf({width, height}, 0, exit);
    auto at = [&](std::int32_t row, std::int32_t column) {
        const std::string& line = rows[static_cast<std::size_t>(row)];
        return static_cast<std::size_t>(column) < line.size() ? line[static_cast<std::size_t>(column)] : ' ';
    };
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::int32_t& code = maze.cells[static_cast<std::size_t>(maze.cellIndex(x, y))];
            code |= (at(2 * y, 4 * x + 2) == ' ' ? kOpenUp : 0) | (at(2 * y + 2, 4 * x + 2) == ' ' ? kOpenDown : 0) |
                    (at(2 * y + 1, 4 * x) == ' ' ? kOpenLeft : 0) | (at(2 * y + 1, 4 * x + 4) == ' ' ? kOpenRight : 0);
            if (at(2 * y + 1, 4 * x + 2) == 'C') maze.heroStart = maze.heroPos = {x, y};
            if (at(2 * y + 1, 4 * x + 2) == 'B') maze.monsterStart = maze.monsterPos = {x, y};
        }
    }
    return maze;
}

// A random level with any codes (one-way passages, codes outside 1..15), the exit anywhere near
// the board (inside, just outside, or away from it) and starts that may share a cell or the exit.
inline Maze randomLevel(std::mt19937& random, std::int32_t width, std::int32_t height) {
    auto pick = [&](std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random);
    };
    std::vector<std::int32_t> cells;
    cells.reserve(static_cast<std::size_t>(width * height));
    for (std::int32_t i = 0; i < width * height; ++i) cells.push_back(pick(0, 3) == 0 ? pick(-1, 17) : pick(1, 15));
    const Position hero{pick(0, width - 1), pick(0, height - 1)};
    const Position monster{pick(0, width - 1), pick(0, height - 1)};
    const Position exit{pick(-2, width + 1), pick(-2, height + 1)};
    Maze maze = mazeOf({width, height}, std::move(cells), exit);
    maze.startAt(hero, monster);
    return maze;
}
