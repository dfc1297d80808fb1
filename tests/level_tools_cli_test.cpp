// check, solve and generate through the built corvel-level: exit statuses, JSON and files written.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "tests/temp_folder.h"
#include "tests/tool_runner.h"

namespace {

namespace fs = std::filesystem;

class LevelTools : public testing::Test {
protected:
    std::string file(const std::string& name, const std::string& text) { return temp.write(name, text); }
    // temp is declared before dir so it is built first; dir's initializer reads temp.path(), and
    // listing dir first would read a folder not yet made.
    TempFolder temp;
    const fs::path dir = temp.path();
};

// The game's own level from the source tree, run through the same checks as a freshly generated
// one.
const std::string kBundled = CORVEL_SOURCE_DIR "/GameData.dat";

// Generates a 5 by 4 level with 10 tries, then asks solve for each level's win and feeds those
// keys back through play, which must report Escaped.
TEST_F(LevelTools, PlayWinsWithTheKeysSolvePrints) {
    const std::string generated = (dir / "g.dat").string();
    ASSERT_EQ(runTool({"generate", generated, "--width", "5", "--height", "4", "--tries", "10"}).status, 0);
    for (const std::string& level : {kBundled, generated}) {
        ToolResult solved = runTool({"solve", level, "--json"});
        ASSERT_EQ(solved.status, 0) << solved.err;
        auto json = nlohmann::json::parse(solved.out);
        ASSERT_TRUE(json["winnable"].get<bool>());
        std::string keys = json["keys"];
        EXPECT_EQ(json["length"].get<std::size_t>(), keys.size());
        auto played = nlohmann::json::parse(runTool({"play", level, keys, "--json"}).out);
        EXPECT_EQ(played["status"], "Escaped") << level << " " << keys;
        ToolResult text = runTool({"solve", level});
        EXPECT_NE(text.out.find(keys), std::string::npos);
        // solve and check tell the same traps, in their text and their JSON.
        const std::string traps = std::to_string(json["traps"].get<int>());
        // Searching for the prefix ", with N trap" matches the singular and the plural: with 3
        // traps, ", with 3 trap" is found inside ", with 3 traps".
        EXPECT_NE(text.out.find(", with " + traps + " trap"), std::string::npos) << text.out;
        auto checked = nlohmann::json::parse(runTool({"check", level, "--json"}).out);
        EXPECT_EQ(checked["traps"], json["traps"]);
        EXPECT_NE(runTool({"check", level}).out.find(", with " + traps + " trap"), std::string::npos);
        // Each trap turn, and each turn beside a lock-out, is named once in the JSON and on a line of
        // its own in the text.
        ASSERT_EQ(json["trapTurns"].size(), json["traps"].get<std::size_t>());
        // solve --json must list as many lock-out turns as its lockOutTraps figure, just as
        // trapTurns must match traps.
        ASSERT_EQ(json["lockOutTurns"].size(), json["lockOutTraps"].get<std::size_t>());
        for (const char* list : {"trapTurns", "lockOutTurns"}) {
            for (const auto& trap : json[list]) {
                // Turns are counted from 1, so turn 1 is keys[0]; the assertions keep the index
                // inside the win before it is used.
                const int turn = trap["turn"];
                ASSERT_GE(turn, 1);
                ASSERT_LE(static_cast<std::size_t>(turn), keys.size());
                const std::string losing = trap["keys"];
                // A turn's losing keys never include the key the win itself plays on that turn.
                EXPECT_EQ(losing.find(keys[static_cast<std::size_t>(turn - 1)]), std::string::npos);
                // For turn 3 of a win whose third key is 'd', the text must hold a line starting
                // "key 3 (d): ".
                const std::string line = "\nkey " + std::to_string(turn) + " (" + keys[static_cast<std::size_t>(turn - 1)] + "): ";
                EXPECT_NE(text.out.find(line), std::string::npos) << text.out;
            }
        }
        // And they tell the same depth, in the same words.
        for (const char* figure : {"lookahead", "randomEscapes", "lockOuts", "lockOutTraps"}) EXPECT_EQ(checked[figure], json[figure]) << figure;
        // A null lookahead is worded "no player"; a lookahead of 2 becomes "a player looking 2
        // turn", a prefix that also matches "turns".
        const std::string lookahead = json["lookahead"].is_null() ? "no player" : "a player looking " + json["lookahead"].dump() + " turn";
        EXPECT_NE(text.out.find("\nDepth: " + lookahead), std::string::npos) << text.out;
        // check prints the level's path, ": " and the same depth wording at the start of a line.
        std::string checkLine = "\n";
        checkLine.append(level).append(": ").append(lookahead);
        EXPECT_NE(runTool({"check", level}).out.find(checkLine), std::string::npos);
    }
}

// Traps and depth are measured on boards of up to 1024 cells, and left out above, so that a large
// board answers as fast as its search.
TEST_F(LevelTools, DepthIsLeftOutAboveTheBoardsItIsMeasuredOn) {
    // 32 by 32 is 1024 cells, the largest measured board; 33 by 32 is 1056, so the depth figures
    // must be absent from the JSON.
    for (auto [width, measured] : {std::pair{32, true}, std::pair{33, false}}) {
        // Open rows: Corvel runs along the top to the exit, the Brugak along the bottom.
        std::string text = std::to_string(width) + " 32\n" + std::to_string(width - 2) + " 0\n0 31\n" + std::to_string(width) + " 0\n";
        // After the four header lines, every cell gets the same code 12: width 32 writes 1024 cell
        // lines, width 33 writes 1056.
        for (int cell = 0; cell < width * 32; ++cell) text += "12\n";
        const std::string level = file("open.dat", text);
        for (const char* command : {"check", "solve"}) {
            auto json = nlohmann::json::parse(runTool({command, level, "--json"}).out);
            for (const char* figure : {"traps", "lookahead", "randomEscapes", "lockOuts", "lockOutTraps"})
                EXPECT_EQ(json.contains(figure), measured) << command << " " << width << " " << figure;
        }
        // solve's text has a Depth line only on boards that are measured.
        EXPECT_EQ(runTool({"solve", level}).out.find("Depth:") != std::string::npos, measured);
    }
}

// The test requires solve to exit 0 even when a level has no win, and to report positionsReached
// as 1.
TEST_F(LevelTools, SolveSaysWhenALevelCannotBeWon) {
    std::string level = file("shut.dat", "2 1\n0 0\n1 0\n5 5\n0\n0\n");
    ToolResult r = runTool({"solve", level});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("cannot be won"), std::string::npos) << r.out;
    auto json = nlohmann::json::parse(runTool({"solve", level, "--json"}).out);
    EXPECT_FALSE(json["winnable"].get<bool>());
    EXPECT_EQ(json["positionsReached"], 1);
}

TEST_F(LevelTools, CheckExitsZeroForAUsableLevelAndOneForARefusedOne) {
    std::string warned = file("warned.dat", "2 1\n0 0\n1 0\n2 0\n8\n20\n");
    ToolResult usable = runTool({"check", warned});
    EXPECT_EQ(usable.status, 0);
    EXPECT_NE(usable.out.find(warned + ":6: cell (1, 0) has code 20"), std::string::npos) << usable.out;
    auto json = nlohmann::json::parse(runTool({"check", warned, "--json"}).out);
    EXPECT_TRUE(json["usable"].get<bool>());
    EXPECT_FALSE(json["findings"].empty());

    std::string refused = file("refused.dat", "0 3\n0 0\n0 0\n1 1\n");
    ToolResult r = runTool({"check", refused});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(refused + ":1: refused:"), std::string::npos) << r.out;
    auto refusedJson = nlohmann::json::parse(runTool({"check", refused, "--json"}).out);
    EXPECT_FALSE(refusedJson["usable"].get<bool>());
    EXPECT_EQ(refusedJson["refusal"]["line"], 1);
    EXPECT_EQ(runTool({"check", (dir / "missing.dat").string()}).status, 1);
}

// The same seed, size and tries must give byte-identical files, and the file written must pass
// check.
TEST_F(LevelTools, GenerateIsRepeatableAndWritesOnlyWholeLevels) {
    const std::string a = (dir / "a.dat").string(), b = (dir / "b.dat").string();
    std::vector<std::string> args{"--width", "5", "--height", "4", "--seed", "9", "--tries", "40"};
    auto generate = [&](const std::string& out) {
        std::vector<std::string> all{"generate", out};
        all.insert(all.end(), args.begin(), args.end());
        return runTool(all);
    };
    ASSERT_EQ(generate(a).status, 0);
    ASSERT_EQ(generate(b).status, 0);
    EXPECT_EQ(slurp(a), slurp(b));
    EXPECT_EQ(runTool({"check", a}).status, 0);

    // A path that cannot be written fails cleanly and leaves nothing behind.
    const std::string unwritable = (dir / "no-such-folder" / "c.dat").string();
    // The folder does not exist, so the write fails; the run must return 1 and leave no file at
    // that path.
    EXPECT_EQ(generate(unwritable).status, 1);
    EXPECT_FALSE(fs::exists(unwritable));
}

// Every bad size is a usage error with status 2. Each case's words must appear in stderr, and the
// output file is never created.
TEST_F(LevelTools, GenerateRefusesNonsensicalSizesWithStatusTwo) {
    const std::string out = (dir / "never.dat").string();
    struct Case {
        const char *width, *height, *words;
    } cases[] = {{"0", "5", "from 1 to 4096"},
                 {"1", "1", "a board of 1 by 1 has 1 cells; it needs 2 to 4096"},
                 {"-2", "4", "from 1 to 4096"},
                 {"100", "100", "a board of 100 by 100 has 10000 cells"},
                 {"six", "7", "from 1 to 4096"},
                 {"64", "1", "a board of 64 by 1 is a single corridor, where the only way to win is to walk straight to the exit"},
                 {"1", "64", "a board of 1 by 64 is a single corridor"},
                 {"3", "2", "a board of 3 by 2 is too small: no maze on it gives a level that can be won and needs the Brugak"}};
    // The same output path is reused across all cases, so the check after each one also shows that
    // no earlier case wrote it.
    for (const Case& c : cases) {
        ToolResult r = runTool({"generate", out, "--width", c.width, "--height", c.height});
        EXPECT_EQ(r.status, 2) << c.width << "x" << c.height;
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

// The largest board the editor makes, with the default work: a level, and the mazes the run says
// it judged, given as tries, make the same level again.
TEST_F(LevelTools, GenerateByDefaultMakesALevelOnTheLargestBoardThatItsTriesMakeAgain) {
    // A 64 by 64 run with seed 3 and no --tries reports how many mazes it judged; passing that
    // count back as --tries must rebuild the same file.
    const std::string first = (dir / "first.dat").string(), again = (dir / "again.dat").string();
    const std::vector<std::string> size{"--width", "64", "--height", "64", "--seed", "3"};
    std::vector<std::string> args{"generate", first};
    args.insert(args.end(), size.begin(), size.end());
    ToolResult r = runTool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(runTool({"check", first}).status, 0);
    const std::string marker = "seed 3, ";
    const auto at = r.out.find(marker);
    ASSERT_NE(at, std::string::npos) << r.out;
    // Takes the text between "seed 3, " and the next " maze": from "seed 3, 57 mazes" this gives
    // "57".
    const std::string tries = r.out.substr(at + marker.size(), r.out.find(" maze", at) - at - marker.size());
    args = {"generate", again, "--tries", tries};
    args.insert(args.end(), size.begin(), size.end());
    ASSERT_EQ(runTool(args).status, 0);
    EXPECT_EQ(slurp(first), slurp(again));
}

// Numbers outside what an option allows are usage errors that name the range, never wrapped,
// clamped or read in part.
TEST_F(LevelTools, GenerateRefusesNumbersOutOfRangeNamingTheRange) {
    // Each value is below, above or not a whole number in its option's range. stderr must name
    // that range and stay under 200 bytes, even for the 23-digit tries value.
    const std::string out = (dir / "never.dat").string();
    const std::string seeds = "from 0 to 18446744073709551615";
    struct Case {
        const char* option;
        const char* value;
        std::string range;
    } cases[] = {{"--tries", "0", "from 1 to 1000000000"},
                 {"--tries", "99999999999999999999999", "from 1 to 1000000000"},
                 {"--tries", "1.5", "from 1 to 1000000000"},
                 {"--seed", "-1", seeds},
                 {"--seed", "18446744073709551616", seeds},
                 {"--seed", "1e26", seeds},
                 {"--seconds", "0", "from 1 to 86400"},
                 {"--width", "+6", "from 1 to 4096"},
                 {"--max-keys", "0", "from 1 to 1048576"},
                 {"--max-keys", "1048577", "from 1 to 1048576"}};
    for (const Case& c : cases) {
        ToolResult r = runTool({"generate", out, "--width", "6", "--height", "7", c.option, c.value});
        EXPECT_EQ(r.status, 2) << c.option << " " << c.value;
        EXPECT_NE(r.err.find(c.range), std::string::npos) << r.err;
        EXPECT_LT(r.err.size(), 200u) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
    // A method name the tool does not know is also a usage error with status 2.
    EXPECT_EQ(runTool({"generate", out, "--width", "6", "--height", "7", "--method", "best"}).status, 2);
}

// The deep method: the same level from the same seed, its win within --max-keys, its depth told as
// check tells it; the cap and boards it does not take are usage errors.
TEST_F(LevelTools, GenerateDeepKeepsToItsCapAndTellsTheDepth) {
    // Both runs share seed 3, 30 tries and the deep method; only the output path and any extra
    // options differ.
    const std::string a = (dir / "a.dat").string(), b = (dir / "b.dat").string();
    auto generate = [&](const std::string& out, std::vector<std::string> more) {
        std::vector<std::string> all{"generate", out, "--width", "5", "--height", "5", "--method", "deep", "--seed", "3", "--tries", "30"};
        all.insert(all.end(), more.begin(), more.end());
        return runTool(all);
    };
    const ToolResult made = generate(a, {"--max-keys", "20"});
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(generate(b, {"--max-keys", "20"}).status, 0);
    EXPECT_EQ(slurp(a), slurp(b));
    auto solved = nlohmann::json::parse(runTool({"solve", a, "--json"}).out);
    // The win that solve finds must be no longer than the --max-keys cap of 20.
    EXPECT_LE(solved["length"].get<int>(), 20);
    const std::string checked = runTool({"check", a}).out;
    // Takes what follows the last "path: " in check's output, then the part before its first ';'.
    // generate must print that same depth wording after a "; ".
    const std::string verdict = checked.substr(checked.rfind(a + ": ") + a.size() + 2);
    EXPECT_NE(made.out.find("; " + verdict.substr(0, verdict.find(';'))), std::string::npos) << made.out << checked;

    const std::string never = (dir / "never.dat").string();
    // --max-keys without --method deep is refused with status 2. So is the deep method on 33 by
    // 32, which is 1056 cells, over the 1024 it takes.
    ToolResult misplaced = runTool({"generate", never, "--width", "5", "--height", "5", "--max-keys", "20"});
    EXPECT_EQ(misplaced.status, 2);
    EXPECT_NE(misplaced.err.find("--max-keys is for --method deep"), std::string::npos) << misplaced.err;
    ToolResult large = runTool({"generate", never, "--width", "33", "--height", "32", "--method", "deep"});
    EXPECT_EQ(large.status, 2);
    EXPECT_NE(large.err.find("boards of up to 1024 cells"), std::string::npos) << large.err;
    EXPECT_FALSE(fs::exists(never));
}

// A run ended by the clock says which tries make its level again, and they do.
TEST_F(LevelTools, GenerateForSomeSecondsNamesTheTriesThatMakeItsLevelAgain) {
    // The run stops after one second and prints "--tries N" for the mazes it judged. N is cut out
    // up to the next space and replayed with the same seed and size.
    const std::string timed = (dir / "timed.dat").string(), again = (dir / "again.dat").string();
    ToolResult r = runTool({"generate", timed, "--width", "9", "--height", "9", "--seed", "4", "--seconds", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string marker = "--tries ";
    const auto at = r.out.find(marker);
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string tries = r.out.substr(at + marker.size(), r.out.find(' ', at + marker.size()) - at - marker.size());
    ASSERT_EQ(runTool({"generate", again, "--width", "9", "--height", "9", "--seed", "4", "--tries", tries}).status, 0);
    EXPECT_EQ(slurp(timed), slurp(again));
}

}  // namespace
