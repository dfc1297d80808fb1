// Turns taken back, played again and started over: each ends where typing its line of play afresh
// ends, in the game's state and in the board's pixels.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/raster/raster_canvas.h"
#include "shell/board_painter.h"
#include "shell/game_shell.h"
#include "shell/turn_history.h"

namespace {

class CountingWindow final : public Window {
public:
    void showMessage(const std::string&, const std::string&) override { ++boxes; }
    void requestRepaint() override {}
    void close() override {}
    int boxes = 0;
};

// A corridor of five cells: Corvel at the left end with the exit just off it, the Brugak at the
// right end. "a" escapes, "d" then "d" runs into the Brugak, "f" twice lets it come, "w" is a wall.
const char* kCorridor = "5 1\n0 0\n4 0\n-1 0\n12\n12\n12\n12\n12\n";

// What the player sees and what a win records: the pieces, the status, the turns, the board.
struct Seen {
    Position hero, brugak;
    GameStatus status;
    std::int32_t turns;
    std::vector<int> keys;
    std::vector<std::uint8_t> pixels;
    bool operator==(const Seen&) const = default;
};

Seen seen(const TurnHistory& history) {
    RasterCanvas canvas(kBoardAreaWidth, kBoardAreaHeight);
    drawBoard(canvas, theMaze, gameStatus, kCellSize);
    return {theMaze.heroPos, theMaze.monsterPos, gameStatus, turnsPlayed, history.playedKeys(),
            {canvas.bytes().begin(), canvas.bytes().end()}};
}

// Types `script`: a letter is a key of the window; U takes a turn back, R plays one again, X starts over.
void run(Window& window, TurnHistory& history, const std::string& script) {
    resetShell();
    ASSERT_TRUE(newGameFromText(window, kCorridor, "corridor", LevelSource::Link));
    history.start(kCorridor, "corridor");
    for (const char c : script) {
        if (c == 'U') history.undo(window);
        else if (c == 'R') history.redo(window);
        else if (c == 'X') history.restart(window);
        else history.type(window, c);
    }
}

struct Case {
    const char* name;
    const char* script;
    const char* lineOfPlay;  // what typing afresh gives the same game
};

class TurnHistoryTest : public testing::TestWithParam<Case> {};

TEST_P(TurnHistoryTest, EndsWhereItsLineOfPlayEnds) {
    CountingWindow window;
    TurnHistory history;
    run(window, history, GetParam().script);
    const Seen got = seen(history);
    TurnHistory fresh;
    run(window, fresh, GetParam().lineOfPlay);
    EXPECT_TRUE(got == seen(fresh)) << "after " << GetParam().script << " the game is not where " << GetParam().lineOfPlay << " leaves it";
}

INSTANTIATE_TEST_SUITE_P(Scripts, TurnHistoryTest,
                         testing::Values(Case{"UndoAfterAMove", "dU", ""}, Case{"UndoAfterAWallBump", "dwU", ""},
                                         Case{"UndoAfterALoss", "ddU", "d"}, Case{"UndoAfterAWin", "aU", ""},
                                         Case{"UndoAfterCaughtWaiting", "ffU", "f"}, Case{"UndoWithNothingPlayed", "UU", ""},
                                         Case{"Redo", "dfUUR", "d"}, Case{"RedoAfterANewTurnDoesNothing", "dUfR", "f"},
                                         Case{"RedoToTheEnd", "ddUR", "dd"}, Case{"Restart", "dfX", ""},
                                         Case{"RestartThenRedo", "dfXRR", "df"}, Case{"RestartAfterALoss", "ddX", ""},
                                         Case{"KeysAfterTheEndAreNoTurns", "ddfaU", "d"}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(TurnHistory, AGameTakenBackFromItsEndShowsItsEndAgainWhenReplayed) {
    CountingWindow window;
    TurnHistory history;
    run(window, history, "a");
    RasterCanvas canvas(kBoardAreaWidth, kBoardAreaHeight);
    paintBoard(window, canvas);
    history.undo(window);
    EXPECT_EQ(gameStatus, Playing);
    history.redo(window);
    paintBoard(window, canvas);
    paintBoard(window, canvas);
    EXPECT_EQ(window.boxes, 2);
}

TEST(TurnHistory, NothingToTakeBackBeforeALevelStarts) {
    CountingWindow window;
    TurnHistory history;
    resetShell();
    EXPECT_FALSE(history.restart(window));
    EXPECT_FALSE(history.undo(window));
    history.type(window, 'd');
    EXPECT_TRUE(history.playedKeys().empty());
}

// The Brugak's steps of the last turn in the 5-cell corridor, after each script.
TEST(TurnHistory, KeepsTheBrugaksStepsOfTheLastTurn) {
    // [script, from, first, second]
    const std::vector<std::tuple<const char*, int, int, int>> cases = {
        {"", 4, 4, 4},   {"d", 4, 3, 2},  {"dw", 4, 3, 2}, {"a", 4, 4, 4},
        {"f", 4, 3, 2},  {"ff", 2, 1, 0}, {"ffU", 4, 3, 2}, {"ffUR", 2, 1, 0}, {"dX", 4, 4, 4},
    };
    for (const auto& [script, from, first, second] : cases) {
        CountingWindow window;
        TurnHistory history;
        run(window, history, script);
        const BrugakSteps& steps = history.lastBrugakSteps();
        EXPECT_EQ(std::vector<int>({steps.from.x, steps.first.x, steps.second.x}), std::vector<int>({from, first, second})) << script;
    }
}

}  // namespace
