// corvel-level solve: the shortest sequence of keys that wins a level, or why none does.
#include <iostream>
#include <memory>

#include "analysis/depth.h"
#include "analysis/difficulty.h"
#include "analysis/level_json.h"
#include "analysis/solver.h"
#include "tools/commands.h"

namespace {

// Filled by the options and flag bound in addSolveCommand; held through a shared pointer so the
// action can still read it after parsing ends.
struct SolveArguments {
    std::string level;
    bool json = false;
};

// The keys, each trap on a line, the depth, and each turn beside a lock-out on a line.
void printWin(const std::string& keys, const std::optional<LevelMeasures>& measures) {
    std::cout << "A shortest win takes " << keyCount(keys.size());
    // The trap count and its clause are printed only when measures exist, so the keys line reads
    // the same either way.
    if (measures) std::cout << ", with " << measures->traps.size() << (measures->traps.size() == 1 ? " trap" : " traps") << " (turns where another key loses for good)";
    std::cout << ":\n" << keys << '\n';
    // Without measures, only the count and the keys are printed: no trap, depth or lock-out lines.
    if (!measures) return;
    for (const TrapTurn& trap : measures->traps) std::cout << describeTrap(trap, keys) << '\n';
    const Depth& depth = measures->depth;
    // A colon only when lock-out lines follow, else the depth line ends the output with a full
    // stop.
    std::cout << "Depth: " << describeDepth(depth) << (depth.lockOutTurns.empty() ? ".\n" : ":\n");
    for (const TrapTurn& turn : depth.lockOutTurns) std::cout << describeLockOut(turn, keys) << '\n';
}

}  // namespace


void addSolveCommand(CLI::App& app, CommandAction& action) {
    // Shared between the options, which write its fields while parsing, and the callback's action,
    // which runs after addSolveCommand has returned.
    auto args = std::make_shared<SolveArguments>();
    CLI::App* solve = app.add_subcommand(
        "solve", "Print a shortest sequence of keys that wins LEVEL from its start (play LEVEL KEYS wins with it) "
                 "and a line for each of its traps, the turns where other keys lose for good (\"key 27 (d): a, w "
                 "lose\"), then its depth: how many turns ahead a player must look to win it, how often random play "
                 "escapes, the lock-outs, and a line for each turn where another key leads into one (\"key 12 (d): "
                 "a locks Corvel out\"); or say that it cannot be won and how many positions can be reached. Exit "
                 "status 1 also when the board is too large to search or its search would need more memory than "
                 "there is.");
    solve->add_option("LEVEL", args->level, "The level file")->required();
    solve->add_flag("--json", args->json,
                    "Print one JSON object: winnable, length, keys, traps and trapTurns, lookahead, randomEscapes, "
                    "lockOuts, lockOutTraps and lockOutTurns (when winnable), positionsReached. " + depthFieldsHelp() +
                    ". trapTurns and lockOutTurns list [{turn, keys}]: turn counts the keys of the win from 1, keys "
                    "are the other keys that lose there for good, or lead into a lock-out, in the order " +
                    std::string(std::begin(kTrapKeyOrder), std::end(kTrapKeyOrder)));
    // The callback only stores the action, so the level is loaded and searched only once parsing
    // has finished and the caller runs it.
    solve->callback([args, &action] {
        action = [args] {
            auto maze = loadLevelOrReport(args->level);
            if (!maze) return kExitRefused;
            Solution solution = solveLevel(*maze);
            // A search that was not done (board too large, or not enough memory) is refused with
            // its reason, unlike an unwinnable level.
            if (!solution.searched) {
                reportError(args->level + ": " + solution.notSearched);
                return kExitRefused;
            }
            // Measuring replays the found keys, so it happens only for a winnable level, and it
            // may still give nothing.
            const auto measures = solution.winnable ? measureLevel(*maze, solution.keys) : std::nullopt;
            if (args->json) {
                // Traps and depth go into the JSON only when measured; otherwise the solution's
                // own fields alone.
                std::cout << jsonText(measures ? solutionJson(solution, measures->traps, measures->depth) : solutionJson(solution)) << '\n';
            } else if (solution.winnable) {
                printWin(solution.keys, measures);
            } else {
                std::cout << args->level << " cannot be won: " << unwinnableReason(solution) << ".\n";
            }
            // A level that cannot be won is still a successful run: the answer is that it cannot.
            return kExitOk;
        };
    });
}
