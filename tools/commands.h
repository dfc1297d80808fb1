// The subcommands of corvel-level: each one adds itself to the command line and says what to run.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "analysis/generate_progress.h"
#include "game/maze.h"

// What the chosen subcommand does once the command line has been parsed; returns the exit status.
using CommandAction = std::function<int()>;

inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;  // the level file is refused, or an output cannot be written
inline constexpr int kExitUsage = 2;

void addShowCommand(CLI::App& app, CommandAction& action);
void addPlayCommand(CLI::App& app, CommandAction& action);
void addRenderCommand(CLI::App& app, CommandAction& action);
void addCheckCommand(CLI::App& app, CommandAction& action);
void addSolveCommand(CLI::App& app, CommandAction& action);
void addGenerateCommand(CLI::App& app, CommandAction& action);
void addDailyCommand(CLI::App& app, CommandAction& action);
void addPublishCommand(CLI::App& app, CommandAction& action);
void addFetchCommand(CLI::App& app, CommandAction& action);
void addLinkCommand(CLI::App& app, CommandAction& action);

// Loads a level, or says on stderr, in one line, why it is refused.
std::optional<Maze> loadLevelOrReport(const std::string& path);

// Writes one line "corvel-level: what" on stderr.
void reportError(const std::string& what);

// Checks that an option's text is a whole number from `least` to `most`, in decimal digits alone.
CLI::Validator wholeNumberFrom(std::uint64_t least, std::uint64_t most);
// The number in text that such a check passed.
std::uint64_t valueOf(const std::string& checked);

// Hands every byte of `keys` to the turn rules as one typed character.
GameStatus playKeys(Maze& maze, const std::string& keys);

// What check --json and solve --json say of a level's depth, for their help.
std::string depthFieldsHelp();

struct LevelCheck;
// What `check` prints for people: the refusal, or the findings kept, how many more of each kind
// there are, and whether the level can be won.
void printCheckText(std::ostream& out, const std::string& file, const LevelCheck& check);

