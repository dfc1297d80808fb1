// The game page: starts the game and joins the pieces around it (the board, its boxes, the menu
// bar, keys, taps and swipes, the levels, hints and how a game went). Nothing runs while the player
// thinks: every paint answers a change.
import { startGameModule } from "../game-module/game-module.js";
import { keepSiteOffline } from "../offline/offline.js";
import { facts } from "../shared/game-facts.js";
import * as LevelFile from "../shared/level-file.js";
import * as LevelLink from "../shared/level-link.js";
import * as LevelName from "../shared/level-name.js";
import * as Board from "./game-board.js";
import { createMessageBoxes } from "./game-boxes.js";
import { gameKey, waitKey } from "./game-keys.js";
import * as Levels from "./game-levels.js";
import * as Score from "./game-result.js";
import { listenForTouch } from "./game-touch.js";
import { analysis, copyText, gameAnalysis, hints, playInfo, sayUnfetched } from "./later.js";
import { MenuBar } from "./menu-bar.js";

// The game starts loading first, so that its WebAssembly compiles while the page's pieces are
// made; what it asks of its window is answered once they are (below).
const gameWindow = {};
const gameLoaded = startGameModule(gameWindow);

const $ = (id) => document.getElementById(id);
const canvas = $("board");
// `afterBox`: the level the player last asked for while a box was open (a file dropped, an address
// followed), opened once the box is closed: a box is about the level under it.
const page = { game: null, ended: false, afterBox: null };

Board.showBoard(canvas, $("board-words"));
// The position changed or a game started: no hint asked for so far is wanted any more.
function forgetHint() {
  analysis.now?.forgetHint();
  playInfo.now?.showHint("");
}
Levels.prepareLevels(canvas, {
  started(about) {
    const shown = Score.scoreNewGame(about);
    forgetHint();
    return shown;
  },
  analysis: gameAnalysis,
});

// The menu bar's commands are the desktop menus', by the module's menu data; New Game is the page's
// own, since it fetches the level file.
const commandOf = (action) => facts.menu.flatMap((menu) => menu.sections.flat()).find((item) => item.action === action)?.command;
const menus = new MenuBar($("menubar"), (action) => {
  const command = commandOf(action);
  if (command === facts.commands.newGame) Levels.newGame();
  else page.game?.menuCommand(command, facts.commands);
}, Board.focusBoard);

// The board takes the keyboard back once the last box has closed, unless the player has already
// given it to the menu bar: a quick F10 can come before the page hears of the close.
const boxes = createMessageBoxes($("message"), () => {
  if (page.ended) return;
  if (!menus.contains(document.activeElement)) Board.focusBoard();
  Score.showResultOnceBoxClosed();
  const asked = page.afterBox;
  page.afterBox = null;
  asked?.();
});

// ---- what the game asks of its window ----
Object.assign(gameWindow, {
  // A box stands over the game's picture, even over a first level refused before any paint.
  showMessage(text, caption) {
    Board.paintUnlessPainted();
    return boxes.show(text, caption);
  },
  requestRepaint: Board.requestRepaint,
  close() {
    page.ended = true;
    Board.endBoard();
    boxes.end();
    $("game").remove();
    $("play-info").remove();
    $("ended").hidden = false;
    document.title = `${facts.windowTitle} (ended)`;
  },
});

// ---- the game's keys ----
// Where the pieces stand in which game: a hint is about one such position.
function position() {
  const { game } = page;
  const { bytes } = Levels.currentLevel();
  if (!game || !bytes) return null;
  const { status, hero, brugak } = game.state;
  return { level: bytes, status, hero, brugak };
}
const samePosition = (a, b) => (!a || !b ? a === b : a.level === b.level && a.status === b.status && a.hero.x === b.hero.x && a.hero.y === b.hero.y &&
  a.brugak.x === b.brugak.x && a.brugak.y === b.brugak.y);

// One key, one call into the game: its state comes back with it.
function type(ch) {
  const { game } = page;
  if (!game || page.ended || boxes.isOpen()) return;
  const before = position();
  game.key(ch);
  if (!samePosition(before, position())) forgetHint();
  Score.noteTheEnd(game.state, Levels.currentLevel().bytes);
}

document.addEventListener("keydown", (e) => {
  if (page.ended || boxes.isOpen()) return;
  const meant = gameKey(e, e.target instanceof HTMLButtonElement || e.target instanceof HTMLInputElement);
  if (!meant) return;
  e.preventDefault();
  if (meant.menu) menus.activate();
  if (meant.character !== undefined) type(meant.character);
});
listenForTouch(canvas, { type, hero: () => page.game?.state.hero });
$("wait").addEventListener("click", () => type(waitKey));

// ---- levels from files and links ----
// Of several files picked or dropped at once, the first is played and the player told so.
function playFiles(files) {
  const { file, note } = LevelFile.firstOf(files);
  $("status-text").textContent = note;
  $("level-link").hidden = true;
  if (file) Levels.playFile(file);
}

$("open-level").addEventListener("click", () => $("level-file").click());
$("level-file").addEventListener("change", (e) => {
  playFiles(e.target.files);
  e.target.value = "";
});
document.addEventListener("dragover", (e) => {
  if (page.ended || !e.dataTransfer.types.includes("Files")) return;
  e.preventDefault();
  e.dataTransfer.dropEffect = "copy";
});
document.addEventListener("drop", (e) => {
  if (page.ended || !e.dataTransfer.files.length) return;
  e.preventDefault();
  if (!boxes.isOpen()) return playFiles(e.dataTransfer.files);
  const dropped = [...e.dataTransfer.files];
  page.afterBox = () => playFiles(dropped);
  $("status-text").textContent = `${LevelName.inert(dropped[0].name, "The file")} opens when the box is closed.`;
});
// Back, Forward or a link to another level while a box is open: the box's level stays until it is
// closed, and then says how its game went before the next level starts.
window.addEventListener("hashchange", () => {
  if (page.ended) return;
  if (!boxes.isOpen()) return Levels.playAddressed();
  // The address is the last thing asked for: a file dropped before it no longer opens.
  if (page.afterBox) $("status-text").textContent = "";
  page.afterBox = () => Levels.playAddressed();
});

$("copy-link").addEventListener("click", async () => {
  const { name, bytes } = Levels.currentLevel();
  if (!bytes) return;
  const fragment = LevelLink.fragment(name, bytes);
  if (!fragment) {
    $("level-link").hidden = true;
    $("status-text").textContent = "This level is too large for a link.";
    return;
  }
  await copyText.use((copy) => copy.offer(new URL(fragment, location.href).href, "link")).catch(sayUnfetched);
});

// The level editor opens on the level in play, through the same kind of link.
$("edit-level").addEventListener("click", (e) => {
  const { name, bytes } = Levels.currentLevel();
  e.currentTarget.href = "editor.html" + ((bytes && LevelLink.fragment(name, bytes)) || "");
});

const hintPlay = {
  position, samePosition, usedAHint: Score.noteHintUsed, analysis: gameAnalysis,
  showHint: (text) => playInfo.use((info) => info.showHint(text)).catch(sayUnfetched),
};
$("hint").addEventListener("click", () => hints.use((hint) => hint.askForHint(hintPlay, facts.statuses.playing)).catch(sayUnfetched));

// ---- start ----
const started = gameLoaded.then((game) => {
  page.game = game;
  Board.attachGame(game);
  // The box about a missing level file names the site's folder, which only the page knows.
  game.setSiteFolder(new URL(".", location.href).href);
  // The game's picture goes up at once while a level the address names is on its way; the site's
  // level is played as it comes, and painted once.
  if (!Levels.opensOnSiteLevel()) Board.requestRepaint();
  Board.focusBoard();
  return Levels.startLevels(game);
});
keepSiteOffline(started);
