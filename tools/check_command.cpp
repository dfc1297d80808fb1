// corvel-level check: everything the game will do with a level file that its maker may not expect.
#include <iostream>
#include <memory>

#include "analysis/level_check.h"
#include "analysis/level_json.h"
#include "analysis/player_models.h"
#include "tools/commands.h"

namespace {

// Parsed values live in a shared object because the parser fills them after addCheckCommand
// returns, and the action reads them later still.
struct CheckArguments {
    std::string level;
    bool json = false;
};

// A line of 0 or less means the fault has no line, so only the file is named: ("a.lvl", 3) gives
// "a.lvl:3", ("a.lvl", 0) gives "a.lvl".
std::string located(const std::string& file, std::int64_t line) {
    return line > 0 ? file + ":" + std::to_string(line) : file;
}

}  // namespace


void printCheckText(std::ostream& out, const std::string& file, const LevelCheck& check) {
    // A refused level has no findings or solution worth printing, so the refusal is the whole
    // report.
    if (check.refusal) {
        out << located(file, check.refusal->line) << ": refused: " << check.refusal->fault << '\n';
        return;
    }
    for (const Finding& f : check.findings) out << located(file, f.line) << ": " << f.message << '\n';
    // Findings keeps only the first few of each kind; this line tells how many of a kind were left
    // out of the list above.
    for (const auto& k : check.findings.counts())
        if (k.leftOut() > 0) out << file << ": ... and " << k.leftOut() << " more " << k.kind << '\n';
    out << file << ": the game accepts this level";
    if (check.solution.winnable) {
        out << "; the shortest win takes " << keyCount(check.solution.keys.size());
        if (check.traps) out << ", with " << check.traps->size() << (check.traps->size() == 1 ? " trap" : " traps");
        out << " (corvel-level solve shows them)";
    } else if (check.solution.searched) {
        out << ", but it cannot be won";
    }
    out << '\n';
    if (check.depth) out << file << ": " << describeDepth(*check.depth) << '\n';
}

// Built from the same constants the analysis uses, so the help of check and solve states the
// limits the code applies.
std::string depthFieldsHelp() {
    return "On boards of up to " + std::to_string(kMaxTrapCountCells) + " cells, of a level that can be won: traps; "
           "lookahead, the fewest turns a player must look ahead to win (one who takes a win it sees, else keeps to "
           "moves it sees surviving, the least visited and nearest the exit first), null when none up to " +
           std::to_string(kMostLookahead) + " does; randomEscapes, the share of " + std::to_string(kRandomPlayouts) +
           " random games (never stepping into the Brugak) that escape; lockOuts, the positions from which Corvel "
           "can keep away from the Brugak for ever but never escape; lockOutTraps, the turns of the win where "
           "another key leads into one";
}

void addCheckCommand(CLI::App& app, CommandAction& action) {
    auto args = std::make_shared<CheckArguments>();
    CLI::App* check = app.add_subcommand(
        "check", "Tell everything the game will do with LEVEL that its maker may not expect, line by line: why it "
                 "is refused, codes read as four walls, one-way passages, sides opening off the board, an exit "
                 "that cannot be seen or reached, cells a short file supplies, ignored and over-long lines, odd "
                 "starts, whether and how fast it can be won, and how deep it is: how many turns ahead a player "
                 "must look to win it, how often random play escapes, and the lock-outs, where Corvel can keep "
                 "away from the Brugak for ever but never escape. Exit status 0 for a level the game accepts "
                 "(warnings or not), 1 for a refused one.");
    check->add_option("LEVEL", args->level, "The level file")->required();
    check->add_flag("--json", args->json,
                    "Print one JSON object: file, usable, refusal {line, fault} or findings [{kind, line, message}] "
                    "(the first " + std::to_string(Findings::kKeptPerKind) + " of each kind), counts {kind: findings}, leftOut {kind: findings not listed}, "
                    "searched, winnable, shortestWin, traps, lookahead, randomEscapes, lockOuts, lockOutTraps, positionsReached. " +
                    depthFieldsHelp() + ". Text that is not UTF-8 is replaced by U+FFFD");
    // The callback runs only when "check" is the chosen subcommand, after parsing; it stores the
    // work in action instead of running it, and the caller runs action and takes its exit status.
    check->callback([args, &action] {
        action = [args] {
            const LevelCheck result = checkLevelFile(args->level);
            if (args->json) {
                std::cout << jsonText(checkJson(args->level, result)) << '\n';
            } else {
                printCheckText(std::cout, args->level, result);
            }
            // Findings never change the exit status: only a refusal gives kExitRefused.
            return result.refusal ? kExitRefused : kExitOk;
        };
    });
}
