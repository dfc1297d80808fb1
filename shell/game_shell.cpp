// The shell's rules that every front-end shares.
#include "shell/game_shell.h"

#include <filesystem>
#include <system_error>

#include "game/level.h"
#include "game/rules.h"
#include "game/utf8.h"

// The one game every front-end shares; startLoadedLevel sets the per-game flags when a level is
// accepted, and resetShell puts all of them back to these starting values.
Maze theMaze;
GameStatus gameStatus = Playing;
bool endMessageShown = false;
bool quitRequested = false;
bool levelLoaded = false;
std::int32_t turnsPlayed = 0;

namespace {

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

constexpr const char* kCannotBeLoaded = "The level cannot be loaded.\r\n\r\n";
constexpr const char* kThenNewGame = ", then choose New Game from the File menu.";

// Adds a separator only when the folder does not already end with one, so "/games/" and "/games"
// both give "/games/" followed by the name; an empty folder gives the separator and the name.
std::string inFolder(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == kPathSeparator) return folder + name;
    return folder + kPathSeparator + name;
}

// Whether the level file is plainly not there, as opposed to there but unreadable or refused.
bool levelFileIsMissing() {
    // symlink_status does not follow links, so a dangling link counts as present and is refused
    // rather than reported missing; the error_code overload keeps any failure from throwing.
    std::error_code error;
    return std::filesystem::symlink_status(kLevelFileName, error).type() == std::filesystem::file_type::not_found;
}

}  // namespace

// When the working folder cannot be found, "." stands in for it, so the boxes still name some
// folder.
std::string Window::levelFolder() const {
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    return error ? std::string(".") : folder;
}

std::string refusedLevelText(const std::string& why) {
    return kCannotBeLoaded + why + "\r\n\r\nMend the file" + kThenNewGame;
}

std::string refusedLinkText(const std::string& why) {
    return kCannotBeLoaded + why + "\r\n\r\nCheck the link, then follow it again.";
}

std::string missingLevelText(const std::string& folder) {
    return kCannotBeLoaded + std::string("There is no ") + kLevelFileName + " in the folder " + folder +
           "\r\n\r\nPut a level there" + kThenNewGame;
}

std::string unreachableLevelText(const std::string& why) {
    return kCannotBeLoaded + std::string("The site could not be reached: ") + kLevelFileName + " could not be fetched (" +
           why + ").\r\n\r\nConnect to the network" + kThenNewGame;
}

void explainUnreachableSite(Window& window, const std::string& why) {
    window.showMessage(validUtf8(unreachableLevelText(why)), kWindowTitle);
}

void explainKeptCopyPlayed(Window& window) {
    window.showMessage(std::string("The site could not be reached, so this game plays the copy of ") + kLevelFileName +
                           " fetched last.",
                       kWindowTitle);
}

void refuseUnreadLevel(Window& window, const std::string& name, const std::string& fault, LevelSource source) {
    const std::string why = LevelError{name, 0, fault}.message();
    window.showMessage(validUtf8(source == LevelSource::Link ? refusedLinkText(why) : refusedLevelText(why)), kWindowTitle);
}

namespace {

// The level file's fault names the file by the folder the game looked in, so that a player who
// started the game elsewhere sees where to put it.
std::optional<LevelError> inLevelFolder(const Window& window, std::optional<LevelError> error) {
    // Only a refusal is touched: its file name becomes the full path in the level folder, and an
    // accepted level passes through as nullopt.
    if (error) error->file = inFolder(window.levelFolder(), kLevelFileName);
    return error;
}

// Returns false so callers can return it directly as "level not accepted".
bool explainMissingLevelFile(Window& window) {
    window.showMessage(validUtf8(missingLevelText(window.levelFolder())), kWindowTitle);
    return false;
}

// Starts the level just loaded into the maze, or explains why it was refused, in the words
// `refusalText` gives for where the level came from, and keeps the game.
bool startLoadedLevel(Window& window, const std::optional<LevelError>& error,
                      std::string (*refusalText)(const std::string&)) {
    if (error) {
        // The file's name and the text quoted from it may hold any bytes; windows show only UTF-8.
        window.showMessage(validUtf8(refusalText(error->message())), kWindowTitle);
        return false;
    }
    // A fresh game: the end box may be shown again and turns count from zero. On refusal none of
    // these flags change.
    levelLoaded = true;
    gameStatus = Playing;
    endMessageShown = false;
    turnsPlayed = 0;
    window.requestRepaint();
    return true;
}

}  // namespace

bool newGame(Window& window) {
    const std::optional<LevelError> error = theMaze.load(kLevelFileName);
    // The missing-file box is chosen only for a fault with no line that also finds no file there;
    // a file that exists but cannot be read or parsed gets the refusal text instead.
    if (error && error->line == 0 && levelFileIsMissing()) return explainMissingLevelFile(window);
    return startLoadedLevel(window, inLevelFolder(window, error), refusedLevelText);
}

bool newGameFromLevelFile(Window& window, std::optional<std::string_view> bytes) {
    if (!bytes) return explainMissingLevelFile(window);
    return startLoadedLevel(window, inLevelFolder(window, theMaze.loadFromText(*bytes, kLevelFileName)), refusedLevelText);
}

// No inLevelFolder here: the refusal names the level by `name` as given.
bool newGameFromText(Window& window, std::string_view bytes, const std::string& name, LevelSource source) {
    return startLoadedLevel(window, theMaze.loadFromText(bytes, name),
                            source == LevelSource::Link ? refusedLinkText : refusedLevelText);
}

void handleTypedCharacter(Window& window, int ch) {
    if (levelLoaded) {
        // The turn is judged before handleKey moves anything, because isTurn looks at where Corvel
        // stands before the key.
        if (gameStatus == Playing && isTurn(theMaze, theMaze.heroPos, ch)) ++turnsPlayed;
        handleKey(theMaze, gameStatus, ch);
    }
    // Repaints even before a level is loaded, so every key leaves a fresh board.
    window.requestRepaint();
}

void handleCommand(Window& window, Command command) {
    switch (command) {
        case Command::NewGame:
            newGame(window);
            break;
        case Command::Exit:
            // Set before close so anything that runs while the window closes already sees the
            // request.
            quitRequested = true;
            window.close();
            break;
        case Command::Instructions:
            showInstructions(window);
            break;
    }
}

void showInstructions(Window& window) { window.showMessage(kInstructionsText, kInstructionsCaption); }

void resetShell() {
    theMaze = Maze{};
    gameStatus = Playing;
    endMessageShown = false;
    quitRequested = false;
    levelLoaded = false;
    turnsPlayed = 0;
}
