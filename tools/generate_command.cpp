// corvel-level generate: searches mazes for a hard level and writes the best one found.
#include <chrono>
#include <iostream>
#include <limits>
#include <memory>

#include "analysis/deep_search.h"
#include "analysis/depth.h"
#include "analysis/difficulty.h"
#include "analysis/generate_progress.h"
#include "analysis/generator.h"
#include "analysis/solver.h"
#include "game/level_text.h"
#include "tools/commands.h"
#include "tools/safe_file.h"

namespace {

// Numbers are kept as the text typed and turned into values only after CLI11 has checked them; an
// empty string means the option was not given, so seed's "1" is the only number with a default.
struct GenerateArguments {
    std::string output;
    std::string method = "search";
    std::string width, height, seed = "1", tries, seconds, maxKeys;
};

// Feeds CLI::IsMember for --method, so any name that passes the check is one that methodNamed
// finds when runGenerate dereferences its result.
std::vector<std::string> methodNames() {
    std::vector<std::string> names;
    for (const auto& method : kGenerateMethods) names.emplace_back(method.first);
    return names;
}

// Reports on stderr at most once a second, so short runs stay quiet, and ends the search when
// the time allowed is up.
class ProgressLine {
public:
    ProgressLine(const GenerateRequest& request, std::optional<double> seconds) : request_(request), seconds_(seconds) {}
    // Called by the generator at each step; returning false ends the search, and true lets it go
    // on.
    bool operator()(const GenerateStep& step) {
        tried_ = step.tried;
        auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        // Time is checked before the once-a-second throttle, so a run stops at its limit even
        // between reports.
        if (seconds_ && elapsed >= *seconds_) {
            // Set only when the time runs out before the request's tries are all judged, so the
            // "time ran out" hint is printed only then.
            outOfTime_ = step.tried < request_.tries;
            return false;
        }
        // The first report comes a second after construction, since last_ starts equal to start_.
        if (now - last_ < std::chrono::seconds(1)) return true;
        last_ = now;
        shown_ = true;
        std::cerr << "\rgenerate: " << generateProgressText(request_, step, elapsed, seconds_) << "   " << std::flush;
        return true;
    }
    // Ends the progress line, so that what follows starts on a line of its own.
    void finish() {
        if (shown_) std::cerr << '\n';
        shown_ = false;
    }
    std::int64_t tried() const { return tried_; }
    bool outOfTime() const { return outOfTime_; }

private:
    // A reference: the request must outlive this object, as runGenerate's local request does.
    const GenerateRequest& request_;
    std::optional<double> seconds_;
    std::int64_t tried_ = 0;
    bool outOfTime_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    // Declared after start_, so start_ is already set when last_ copies it.
    std::chrono::steady_clock::time_point last_ = start_;
    bool shown_ = false;
};

int runGenerate(const GenerateArguments& args) {
    GenerateRequest request;
    request.width = static_cast<std::int32_t>(valueOf(args.width));
    request.height = static_cast<std::int32_t>(valueOf(args.height));
    request.seed = valueOf(args.seed);
    // Dereferenced unchecked, which relies on the IsMember check on --method.
    request.method = *methodNamed(args.method);
    // An empty maxKeys means --max-keys was not given, so methods other than deep are refused only
    // when it is.
    if (!args.maxKeys.empty()) {
        if (request.method != GenerateMethod::Deep) {
            reportError("generate: --max-keys is for --method deep alone (see corvel-level generate --help)");
            return kExitUsage;
        }
        request.maxKeys = static_cast<std::int32_t>(valueOf(args.maxKeys));
    }
    // A request the generator cannot serve, such as a board with no such level, is a usage error
    // (exit 2) rather than a refusal.
    if (auto fault = generateRequestFault(request)) {
        reportError("generate: " + *fault);
        return kExitUsage;
    }
    // Before the search, which may take a while: what the level would replace is known now.
    if (auto refusal = replacementRefusal(args.output)) {
        reportError(*refusal);
        return kExitRefused;
    }
    std::optional<double> seconds;
    if (!args.seconds.empty()) seconds = static_cast<double>(valueOf(args.seconds));
    std::optional<std::int64_t> tries;
    if (!args.tries.empty()) tries = static_cast<std::int64_t>(valueOf(args.tries));
    // Told whether --seconds was given, since by the help's account the default tries carry no
    // limit when it is.
    boundGenerate(request, tries, seconds.has_value());
    ProgressLine progress(request, seconds);
    // std::ref makes the generator call this very object rather than a copy, so tried() and
    // outOfTime() afterwards report this run.
    const std::optional<GeneratedLevel> level = generateLevel(request, std::ref(progress));
    // Ends the stderr progress line before any error or summary is written.
    progress.finish();
    // For example, 1 gives "1 maze" and 0 or 2 give "0 mazes" or "2 mazes".
    const std::string tried = std::to_string(progress.tried()) + (progress.tried() == 1 ? " maze" : " mazes");
    if (!level) {
        reportError("generate: " + noLevelFound(progress.tried()));
        return kExitRefused;
    }
    if (auto error = writeFileSafely(args.output, levelText(level->maze))) {
        reportError(*error);
        return kExitRefused;
    }
    std::cout << args.output << ": a " << request.width << " by " << request.height << " level whose shortest win takes "
              << keyCount(static_cast<std::size_t>(level->shortestWin));
    // When measureLevel gives nothing, the traps and lookahead part is left out and the line goes
    // straight on to the parenthesis.
    if (auto measures = measureLevel(level->maze, solveLevel(level->maze).keys))
        std::cout << ", with " << measures->traps.size() << " traps; " << lookaheadVerdict(measures->depth);
    std::cout << " (" << args.method << ", seed " << request.seed << ", " << tried << ", " << level->candidates
              << " candidate levels)\n";
    // The printed --tries is the count reached when the time ran out, which by the help's promise
    // replays the same search without a clock.
    if (progress.outOfTime())
        std::cout << "The time ran out; --method " << args.method << " --seed " << request.seed << " --tries "
                  << progress.tried() << " makes the same level again.\n";
    return kExitOk;
}

}  // namespace

void addGenerateCommand(CLI::App& app, CommandAction& action) {
    // Shared, because the options write into its fields during parsing and the callback keeps it
    // alive after this function returns.
    auto args = std::make_shared<GenerateArguments>();
    CLI::App* generate = app.add_subcommand(
        "generate",
        "Search mazes (walls that agree between neighbours, a closed outer wall but for one gap with the exit just "
        "outside) and their start cells for the level whose shortest win is longest (or, with --method deep, the "
        "deepest), among those where walking a shortest path to the exit while ignoring the Brugak does not win, "
        "and write it to OUT. The same method, seed and tries always give the same level, and so does the same "
        "command: the default's work is counted, not timed, and the mazes it judged are printed; a run ended by "
        "--seconds may stop at a different try each time, and says which --tries makes its level again. Boards "
        "that have no such level, as those one cell wide, are refused. Progress, with the longest win (or the "
        "deepest level) so far, goes to stderr. Exit status 1 when no such level was found or OUT cannot be "
        "written; OUT is never left half written.");
    generate->add_option("OUT", args->output, "The level file to write")->required();
    // One validator serves both --width and --height.
    const auto size = wholeNumberFrom(1, kMaxGenerateCells);
    generate->add_option("--width", args->width, "Columns")->type_name("N")->required()->check(size);
    generate->add_option("--height", args->height, "Rows")->type_name("N")->required()->check(size);
    generate->add_option("--method", args->method,
                         "search: change one wall (or the exit's gap) of a maze at a time, keeping each change that "
                         "leaves the longest shortest win no shorter, and start again from a fresh maze when it "
                         "stops gaining; random: judge a fresh random maze at every try; deep: climb as search "
                         "does, but for the deepest level whose shortest win takes at most --max-keys keys: the one "
                         "a player must look furthest ahead to win, then with the most turns beside a lock-out, then "
                         "the one random play escapes least (boards of up to " + std::to_string(kMaxTrapCountCells) + " cells)")
        ->capture_default_str()
        ->check(CLI::IsMember(methodNames()));
    generate->add_option("--seed", args->seed, "Seed of the random choices")
        ->type_name("N")
        ->capture_default_str()
        ->check(wholeNumberFrom(0, std::numeric_limits<std::uint64_t>::max()));
    generate->add_option("--tries", args->tries,
                         "Mazes to judge (on boards of up to 1024 cells, each with every pair of start cells, above "
                         "that with one); by default as many as a fixed amount of work allows, counted in positions "
                         "searched: a few seconds whatever the board's size; no limit with --seconds")
        ->type_name("N")
        ->check(wholeNumberFrom(1, kMostTries));
    generate->add_option("--seconds", args->seconds,
                         "Stop after this many seconds (or at the end of --tries, if sooner); how far a run gets in "
                         "a given time differs from run to run and machine to machine")
        ->type_name("N")
        ->check(wholeNumberFrom(1, kMostSeconds));
    generate->add_option("--max-keys", args->maxKeys,
                         "With --method deep: the longest shortest win it looks at (default " + std::to_string(kDefaultMaxKeys) + ")")
        ->type_name("N")
        ->check(wholeNumberFrom(1, kMostMaxKeys));
    // Parsing only records what to run; main calls action after the parse succeeds, so action must
    // outlive the parse.
    generate->callback([args, &action] { action = [args] { return runGenerate(*args); }; });
}
