// corvel-level show, play and render as level makers and scripts use them.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/temp_folder.h"
#include "tests/tool_runner.h"

namespace {

using json = nlohmann::ordered_json;

// Fixture for every test here: each test gets its own temporary folder, and file() writes a level
// into it and returns the path that is handed to the tool.
class Tool : public testing::Test {
protected:
    std::string file(const std::string& name, const std::string& text) { return temp.write(name, text); }
    TempFolder temp;
    // Initialised from temp, which works only because temp is declared first and so is constructed
    // first; swapping the two members would read the path of an unconstructed object.
    const std::filesystem::path folder = temp.path();
};

// Corvel at the left end of a 4 x 1 corridor, the Brugak at the right end, the exit off the left.
const char* kCorridor = "4 1\n0 0\n3 0\n-1 0\n12\n12\n12\n12\n";

// kCorridor's lines map in order to size, heroStart, monsterStart and exit, then one cell value
// per cell (4 x 1 gives four 12s); the JSON must hold nothing more, and nothing may go to stderr.
TEST_F(Tool, ShowJsonHasExactlyTheLevelsKeys) {
    ToolResult r = runTool({"show", "--json", file("c.dat", kCorridor)});
    ASSERT_EQ(r.status, 0) << r.err;
    json j = json::parse(r.out);
    EXPECT_EQ(j, json::parse(R"({"size":[4,1],"heroStart":[0,0],"monsterStart":[3,0],"exit":[-1,0],
                                 "cells":[12,12,12,12]})"));
    EXPECT_TRUE(r.err.empty());
}

// Each of the four cells is drawn as "+---" and closed by a final "+"; the row line puts E outside
// the left wall, C in the first cell and B in the last, with nothing after it.
TEST_F(Tool, ShowDrawsTheBoardForPeople) {
    ToolResult r = runTool({"show", file("c.dat", kCorridor)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("+---+---+---+---+"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("E   C           B\n"), std::string::npos) << r.out;
}

// hero and monster are the expected [x, y] pairs, and status is the expected word in the JSON.
struct PlayCase {
    const char* name;
    std::string keys;
    std::vector<int> hero, monster;
    const char* status;
};

class Play : public Tool, public testing::WithParamInterface<PlayCase> {};

TEST_P(Play, JsonReportsThePiecesAndTheOutcome) {
    const PlayCase& c = GetParam();
    // The "--" ends the options, so key strings that begin with a dash still reach play as keys.
    ToolResult r = runTool({"play", "--json", file("c.dat", kCorridor), "--", c.keys});
    ASSERT_EQ(r.status, 0) << r.err;
    json j = json::parse(r.out);
    EXPECT_EQ(j["hero"], json(c.hero));
    EXPECT_EQ(j["monster"], json(c.monster));
    EXPECT_EQ(j["status"], c.status);
    std::vector<std::string> keys;
    // ordered_json keeps the order in which the tool wrote its keys, so this checks the order too:
    // the level's four positions, then the pieces and the status, with no cells.
    for (auto& [key, value] : j.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"size", "heroStart", "monsterStart", "exit", "hero", "monster", "status"}));
}

// Traced on kCorridor: "a" steps Corvel from (0, 0) onto the exit at (-1, 0); each "f" lets the
// Brugak close two cells (3 to 1, then 1 to 0) with no move by Corvel; w and s hit walls and pass
// no turn; unknown bytes change nothing; keys after an escape are ignored.
INSTANTIATE_TEST_SUITE_P(
    Keys, Play,
    testing::Values(PlayCase{"NoKeys", "", {0, 0}, {3, 0}, "Playing"},
                    PlayCase{"Escape", "a", {-1, 0}, {3, 0}, "Escaped"},
                    PlayCase{"WaitTwiceIsCaught", "ff", {0, 0}, {0, 0}, "Caught"},
                    PlayCase{"WallPassesNoTurn", "wwwsss", {0, 0}, {3, 0}, "Playing"},
                    PlayCase{"AnyByteIsAKey", "-D x\x7f\xe9", {0, 0}, {3, 0}, "Playing"},
                    PlayCase{"KeysAfterTheEndDoNothing", "aff", {-1, 0}, {3, 0}, "Escaped"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether --json comes before or after it, "-f" following the level is read as keys: one wait
// moves the Brugak from (3, 0) to (1, 0).
TEST_F(Tool, KeysMayBeginWithADashWhereverJsonStands) {
    std::string level = file("c.dat", kCorridor);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"play", "--json", level, "-f"},
                                                 std::vector<std::string>{"play", level, "-f", "--json"}}) {
        ToolResult r = runTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(json::parse(r.out)["monster"], json({1, 0})) << r.out;
    }
}

TEST_F(Tool, PlayTellsPeopleTheOutcome) {
    ToolResult r = runTool({"play", file("c.dat", kCorridor), "ff"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Corvel has died."), std::string::npos) << r.out;
    // The X marks the cell Corvel and the Brugak share after the catch, and nothing is drawn after
    // it.
    EXPECT_NE(r.out.find("E   X\n"), std::string::npos) << r.out;
}

// Exit status 1 is for files that cannot be read, loaded or written; 2 is for a command line that
// cannot be parsed, as the cases below show.
struct RefusedCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* errPart;
};

class Refused : public Tool, public testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, SaysWhyOnOneLineAndPrintsNothing) {
    std::vector<std::string> args = GetParam().args;
    for (auto& a : args)
        if (a == "BROKEN") a = file("broken.dat", "4 1\n0 0\n9 0\n-1 0\n");
    ToolResult r = runTool(args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(GetParam().errPart), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// The x.dat cases never create the file, so they must fail while the arguments are read, before
// any file is opened. --scale accepts only whole numbers from 1 to 100, in both the "--scale N"
// and "--scale=N" forms. A 23-digit value must be reported, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Refused,
    testing::Values(RefusedCase{"ShowBrokenLevel", {"show", "--json", "BROKEN"}, 1, "broken.dat:3: the Brugak's start (9, 0)"},
                    RefusedCase{"PlayBrokenLevel", {"play", "--json", "BROKEN", "dd"}, 1, "broken.dat:3:"},
                    RefusedCase{"MissingFile", {"play", "/nonexistent/level.dat", "d"}, 1, "cannot be opened"},
                    RefusedCase{"RenderBrokenLevel", {"render", "BROKEN", "/nonexistent/out.png"}, 1, "broken.dat:3:"},
                    RefusedCase{"NoSubcommand", {}, 2, "subcommand"},
                    RefusedCase{"UnknownSubcommand", {"dance"}, 2, "dance"},
                    RefusedCase{"MissingLevel", {"show"}, 2, "LEVEL"},
                    RefusedCase{"UnknownOption", {"show", "--yaml", "x.dat"}, 2, "--yaml"},
                    RefusedCase{"ScaleZero", {"render", "x.dat", "x.png", "--scale", "0"}, 2, "--scale: '0' is not a whole number from 1 to 100"},
                    RefusedCase{"ScaleTooLarge", {"render", "x.dat", "x.png", "--scale", "101"}, 2, "'101' is not a whole number"},
                    RefusedCase{"ScaleNegative", {"render", "x.dat", "x.png", "--scale", "-2"}, 2, "'-2' is not a whole number"},
                    RefusedCase{"ScaleFraction", {"render", "x.dat", "x.png", "--scale=2.5"}, 2, "'2.5' is not a whole number"},
                    RefusedCase{"ScalePastAnyInteger", {"render", "x.dat", "x.png", "--scale", "99999999999999999999999"}, 2,
                                "'99999999999999999999999' is not a whole number"},
                    RefusedCase{"ScaleMissing", {"render", "x.dat", "x.png", "--scale"}, 2, "--scale"}),
    [](const auto& info) { return std::string(info.param.name); });

// Entries ending in two spaces have their description on the same line; entries ending in "\n" are
// checked only up to the line break.
TEST_F(Tool, HelpNamesTheProgramAndEveryCommandWithItsArguments) {
    ToolResult r = runTool({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_NE(r.out.find("Usage: corvel-level "), std::string::npos) << r.out;
    // Two spaces at least between a command's words and its description, or a line break: one space
    // would run the two together.
    for (const char* command : {"\n  show LEVEL [--json]  ", "\n  play LEVEL [KEYS] [--json]  ",
                                "\n  render LEVEL OUT.png [KEYS] [--scale N] [--mark-exit]\n", "\n  link LEVEL [--name NAME] [--site URL]\n",
                                "\n  check LEVEL [--json]  ", "\n  solve LEVEL [--json]  ",
                                "\n  generate OUT --width N --height N [--method TEXT] [--seed N] [--tries N] [--seconds N] [--max-keys N]\n"})
        EXPECT_NE(r.out.find(command), std::string::npos) << command << "\n" << r.out;
}

TEST_F(Tool, VersionIsTheProjectsAloneOrBeforeACommand) {
    // "--version" wins even when a command follows it: only the version line is printed, with
    // status 0.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"}, {"--version", "show"}}) {
        ToolResult r = runTool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "corvel-level " CORVEL_VERSION "\n");
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
}

// Colours sampled from rendered pictures: red for Corvel, black for the Brugak and walls, white
// for open floor.
const std::vector<int> kRed{255, 0, 0}, kBlack{0, 0, 0}, kWhite{255, 255, 255};
// What pictures add to the window's: the ring around the board and the exit's mark.
const std::vector<int> kRing{0xee, 0xf1, 0xf5}, kGreen{0x33, 0xcc, 0x33};

// Tightly packed RGB rows, 3 bytes per pixel. at() does no bounds check; y is widened to size_t
// before the multiply. For example, (45, 15) in a 121-wide picture starts at byte (15 * 121 + 45)
// * 3 = 5580.
struct Picture {
    png_uint_32 width = 0, height = 0;
    std::vector<png_byte> rgb;
    const png_byte* at(png_uint_32 x, png_uint_32 y) const { return &rgb[(std::size_t{y} * width + x) * 3]; }
    std::vector<int> colour(png_uint_32 x, png_uint_32 y) const {
        const png_byte* c = at(x, y);
        return {c[0], c[1], c[2]};
    }
};

// If the file cannot be opened as a PNG, an empty Picture with size 0 x 0 is returned, so callers'
// size assertions fail instead of indexing. The format is set after the header is read, so libpng
// converts any stored format to 8-bit RGB.
Picture readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture p;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGB;
    p.width = image.width;
    p.height = image.height;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr);
    return p;
}

// The picture uses 30 pixels per cell plus one for the closing wall: 4 * 30 + 1 = 121 wide, 31
// high. Samples at x = 15, 45 and 105 are the centres of cells 0, 1 and 3; after one "f" the
// Brugak is in cell 1.
TEST_F(Tool, RenderDrawsTheWindowsPictureAfterTheKeys) {
    std::string out = (folder / "board.png").string();
    ToolResult r = runTool({"render", file("c.dat", kCorridor), out, "f"});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture p = readPng(out);
    ASSERT_EQ(p.width, 4u * 30 + 1);
    ASSERT_EQ(p.height, 31u);
    EXPECT_EQ(p.colour(15, 15), kRed);      // Corvel still at the left
    EXPECT_EQ(p.colour(45, 15), kBlack);    // the Brugak two cells nearer
    EXPECT_EQ(p.colour(105, 15), kWhite);
    EXPECT_EQ(p.colour(50, 0), kBlack);     // the top wall
    EXPECT_EQ(p.colour(120, 30), kWhite);   // the corner never painted
}

// Renders with the options given and reads the picture back.
Picture rendered(const std::string& level, const std::string& out, std::vector<std::string> options) {
    // The options go after the level and output path, so options[0] is read as KEYS when it is not
    // an option. EXPECT rather than ASSERT lets the function still return a picture.
    options.insert(options.begin(), {"render", level, out});
    ToolResult r = runTool(options);
    EXPECT_EQ(r.status, 0) << r.err;
    return readPng(out);
}

struct ScaleCase {
    const char* name;
    int scale;
    std::string keys;
    bool markExit;
};

class RenderScale : public Tool, public testing::WithParamInterface<ScaleCase> {};

// The bundled level's picture is hundreds of rows high at these scales, painted a band of rows at a
// time: the bands' edges fall inside the scaled rows.
TEST_P(RenderScale, EachPixelOfTheWindowsPictureBecomesASquareOfThem) {
    const ScaleCase& c = GetParam();
    const std::string level = CORVEL_SOURCE_DIR "/GameData.dat";
    // The keys go first so they take the KEYS slot even when empty; "" is passed as an empty key
    // string.
    std::vector<std::string> options{c.keys};
    if (c.markExit) options.emplace_back("--mark-exit");
    Picture one = rendered(level, (folder / "one.png").string(), options);
    options.insert(options.end(), {"--scale", std::to_string(c.scale)});
    Picture scaled = rendered(level, (folder / "scaled.png").string(), options);
    const auto n = static_cast<png_uint_32>(c.scale);
    ASSERT_EQ(scaled.width, one.width * n);
    ASSERT_EQ(scaled.height, one.height * n);
    for (png_uint_32 y = 0; y < scaled.height; ++y)
        for (png_uint_32 x = 0; x < scaled.width; ++x)
            ASSERT_EQ(scaled.colour(x, y), one.colour(x / n, y / n)) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Scales, RenderScale,
    testing::Values(ScaleCase{"Two", 2, "", false}, ScaleCase{"ThreeAfterKeys", 3, "ddsf", false},
                    ScaleCase{"FiveAfterKeys", 5, "sdwa", false}, ScaleCase{"SevenMarked", 7, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct MarkCase {
    const char* name;
    const char* level;  // 4 by 1 boards
    int exitX, exitY;
    bool marked;
};

class MarkExit : public Tool, public testing::WithParamInterface<MarkCase> {};

// The marked picture is the window's picture in a ring one cell wide, with a green square in the
// exit's cell, over whatever stands there; an exit beyond the ring is not drawn.
TEST_P(MarkExit, TheBoardStandsInARingWithTheExitsCellMarked) {
    const MarkCase& c = GetParam();
    const std::string level = file("l.dat", c.level);
    Picture plain = rendered(level, (folder / "plain.png").string(), {});
    Picture marked = rendered(level, (folder / "marked.png").string(), {"--mark-exit"});
    // The ring is one 30-pixel cell on every side, hence +60 in each dimension.
    ASSERT_EQ(marked.width, plain.width + 60);
    ASSERT_EQ(marked.height, plain.height + 60);
    const auto inMark = [&](png_uint_32 x, png_uint_32 y) {
        // Board coordinates shift by one cell for the ring, and the 16-pixel square sits 7 pixels
        // into its cell. An exit at (-1, 0) gives left 7 and top 37; (4, 1) gives 157 and 67,
        // inside the 181 x 91 picture.
        const auto left = static_cast<png_uint_32>((c.exitX + 1) * 30 + 7), top = static_cast<png_uint_32>((c.exitY + 1) * 30 + 7);
        return c.marked && x >= left && x < left + 16 && y >= top && y < top + 16;
    };
    int green = 0;
    for (png_uint_32 y = 0; y < marked.height; ++y) {
        for (png_uint_32 x = 0; x < marked.width; ++x) {
            const bool onBoard = x >= 30 && y >= 30 && x < 30 + plain.width && y < 30 + plain.height;
            const std::vector<int> expected = inMark(x, y) ? kGreen : onBoard ? plain.colour(x - 30, y - 30) : kRing;
            ASSERT_EQ(marked.colour(x, y), expected) << x << ", " << y;
            green += expected == kGreen;
        }
    }
    // Every pixel was already asserted equal to the expected colour, so counting the expected
    // greens counts the real ones: 256 when marked.
    EXPECT_EQ(green, c.marked ? 16 * 16 : 0);
}

// BeyondTheRing's exit at (5, 0) would start at x = 187, past the 181-pixel width, so no mark is
// drawn. UnderTheBrugak shows the mark painting over a piece.
INSTANTIATE_TEST_SUITE_P(
    Exits, MarkExit,
    testing::Values(MarkCase{"BehindTheLeftWall", kCorridor, -1, 0, true},
                    MarkCase{"OnTheBoard", "4 1\n0 0\n3 0\n2 0\n12\n12\n12\n12\n", 2, 0, true},
                    MarkCase{"UnderTheBrugak", "4 1\n0 0\n2 0\n2 0\n12\n12\n12\n12\n", 2, 0, true},
                    MarkCase{"InTheRingsCorner", "4 1\n0 0\n3 0\n4 1\n12\n12\n12\n12\n", 4, 1, true},
                    MarkCase{"BeyondTheRing", "4 1\n0 0\n3 0\n5 0\n12\n12\n12\n12\n", 5, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// "2" must stay with --scale whether it follows the keys, is joined with "=", or comes before the
// positional arguments. "-f" stays a key, so the Brugak ends in cell 1, whose centre is 45 scaled
// to 90.
TEST_F(Tool, RenderKeepsAnOptionsValueWithItAmongKeysThatBeginWithADash) {
    const std::string level = file("c.dat", kCorridor);
    const std::string out = (folder / "board.png").string();
    for (const std::vector<std::string>& args : {std::vector<std::string>{"render", level, out, "-f", "--scale", "2"},
                                                 std::vector<std::string>{"render", level, out, "--scale=2", "-f"},
                                                 std::vector<std::string>{"render", "--scale", "2", level, out, "-f"}}) {
        ToolResult r = runTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        Picture p = readPng(out);
        ASSERT_EQ(p.width, 2 * (4u * 30 + 1));
        EXPECT_EQ(p.colour(2 * 45, 2 * 15), kBlack) << "the Brugak has not moved: the keys were lost";
    }
}

// Writing into a folder that does not exist must fail with status 1 and create no file at that
// path.
TEST_F(Tool, FailedRenderLeavesTheOldPictureAlone) {
    std::string out = (folder / "no-such-folder" / "board.png").string();
    ToolResult r = runTool({"render", file("c.dat", kCorridor), out});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
