// Corvel's moves to the exit from every cell: one breadth-first search backward from the exit.
#include "analysis/exit_distance.h"

#include "game/directions.h"
#include "game/rules.h"

std::vector<std::int32_t> heroStepsToExit(const Maze& maze) {
    std::vector<std::int32_t> steps(maze.cells.size(), -1);
    std::vector<Position> queue{maze.exitPos};
    if (maze.contains(maze.exitPos)) steps[static_cast<std::size_t>(maze.cellIndex(maze.exitPos.x, maze.exitPos.y))] = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        Position to = queue[head];
        std::int32_t toSteps = maze.contains(to) ? steps[static_cast<std::size_t>(maze.cellIndex(to.x, to.y))] : 0;
        for (const Direction& side : kDirections) {
            // The cell a move through this side would come from.
            Position from{to.x - side.dx, to.y - side.dy};
            if (!maze.contains(from)) continue;
            auto& fromSteps = steps[static_cast<std::size_t>(maze.cellIndex(from.x, from.y))];
            if (fromSteps >= 0 || heroMoveTarget(maze, from, side.key) != to) continue;
            fromSteps = toSteps + 1;
            queue.push_back(from);
        }
    }
    return steps;
}
