// corvel-level daily: writes a day's level, byte for byte the one the web edition and the gallery play.
#include <iostream>
#include <memory>
#include <variant>

#include "analysis/daily_level.h"
#include "analysis/depth.h"
#include "analysis/generate_progress.h"
#include "analysis/solver.h"
#include "tools/commands.h"
#include "tools/safe_file.h"

namespace {

// Held by a shared pointer so the parser can fill it after addDailyCommand returns and the action
// can still read it.
struct DailyArguments {
    std::string date, output;
};

// Steps run cheapest first: the date is read, the output checked, then the level searched for,
// written and described; each failure reports one line and stops, with a bad date giving
// kExitUsage and every later failure kExitRefused.
int runDaily(const DailyArguments& args) {
    const auto date = readDailyDate(args.date);
    if (const auto* fault = std::get_if<std::string>(&date)) {
        reportError("daily: " + *fault);
        return kExitUsage;
    }
    const DailyDate day = std::get<DailyDate>(date);
    // Before the search: what the level would replace is known now.
    if (auto refusal = replacementRefusal(args.output)) {
        reportError(*refusal);
        return kExitRefused;
    }
    // The returned variant holds either the level or a sentence saying why none was made.
    const auto made = dailyLevel(day);
    if (const auto* fault = std::get_if<std::string>(&made)) {
        reportError("daily: " + *fault);
        return kExitRefused;
    }
    const auto& daily = std::get<DailyLevel>(made);
    // Writing comes before any printing, so the summary below appears only once the file is in
    // place.
    if (auto error = writeFileSafely(args.output, daily.text)) {
        reportError(*error);
        return kExitRefused;
    }
    std::cout << args.output << ": the daily level of " << dailyDateText(day) << ", a " << daily.request.width << " by "
              << daily.request.height << " level whose shortest win takes "
              << keyCount(static_cast<std::size_t>(daily.level.shortestWin));
    // The level is solved again here to get its keys for measuring; when measureLevel gives
    // nothing, the trap count and lookahead are left out of the line.
    if (auto measures = measureLevel(daily.level.maze, solveLevel(daily.level.maze).keys))
        std::cout << ", with " << measures->traps.size() << " traps; " << lookaheadVerdict(measures->depth);
    // The printed command lets the same file be made with generate from the request dailyLevel
    // used.
    std::cout << "\nThe same file: " << generateCommand(args.output, daily.request) << "\n";
    return kExitOk;
}

}  // namespace

void addDailyCommand(CLI::App& app, CommandAction& action) {
    auto args = std::make_shared<DailyArguments>();
    CLI::App* command = app.add_subcommand(
        "daily",
        "Write the daily level of DATE (a UTC day, YYYY-MM-DD, from " + std::to_string(kFirstDailyYear) + " to " +
            std::to_string(kLastDailyYear) + ") to OUT: the level the web edition and the gallery give every player "
            "that day, byte for byte. From " + dailyDateText(kDeepDailyFrom) + " on it is the deepest " +
            std::to_string(kDailyWidth) + " by " + std::to_string(kDailyHeight) + " level that generate --method deep "
            "finds from a seed the date gives, whose shortest win takes at most " + std::to_string(kDeepDailyMaxKeys) +
            " keys and that neither a player looking " + std::to_string(kDeepDailyBeats) +
            " turns ahead nor any random game wins; the days before keep the longest win generate --method search "
            "found. It prints the generate command that makes the same file.");
    command->add_option("DATE", args->date, "The day, as 2027-01-01")->required();
    command->add_option("OUT", args->output, "The level file to write")->required();
    // The action is only stored here, so nothing is searched until parsing has succeeded and the
    // caller runs it.
    command->callback([args, &action] { action = [args] { return runDaily(*args); }; });
}
