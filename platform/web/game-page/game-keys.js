// What a key pressed on the game page means: F10 opens the menu bar, the page's own keys take turns
// back, play them again or start over, a printable character goes to the game, the keys that would
// scroll the page are kept from it, and the browser's shortcuts stay the player's. Pure: it reads
// only the event's fields and the game's keys.
import { facts } from "../shared/game-facts.js";

const scrollingKeys = new Set(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PageUp", "PageDown", "Home", "End", " "]);

// The page's keys around the window's, none of them a key of the game: for each step, the keys as
// aria-keyshortcuts names them, as a player reads them, and what they do.
export const replayKeys = {
  undo: { shortcuts: "Control+Z U Backspace", named: "Ctrl+Z, u or Backspace", does: "undoes" },
  redo: { shortcuts: "Control+Y Control+Shift+Z", named: "Ctrl+Y", does: "redoes" },
  restart: { shortcuts: "R", named: "r", does: "restarts" },
};

// The step a key asks for: undo, redo, restart, or null.
function replayStep({ key, ctrlKey, altKey, metaKey, shiftKey }) {
  if (altKey) return null;
  const letter = key.toLowerCase();
  if (ctrlKey || metaKey) {
    if (letter === "z") return shiftKey ? "redo" : "undo";
    return letter === "y" ? "redo" : null;
  }
  if (letter === "u" || key === "Backspace") return "undo";
  return letter === "r" ? "restart" : null;
}

// The key that says the board in words again, for a player who hears the page: no move, no wait and
// no other feature of the page uses it.
export const repeatWordsKey = "b";

// `key` is {key, ctrlKey, altKey, metaKey}; `onControl` is true when a button or a field has the
// keyboard. Returns {menu: true}, {step: "undo" | "redo" | "restart"}, {repeatWords: true},
// {character: code point}, {swallow: true}, or null (the browser's).
export function gameKey(key, onControl) {
  if (key.key === "F10" && !key.ctrlKey && !key.altKey && !key.metaKey) return { menu: true };
  const step = replayStep(key);
  if (step) return { step };
  if (key.ctrlKey || key.metaKey || key.altKey) return null;
  if (onControl && (key.key === " " || key.key === "Enter")) return null;  // a focused button works as usual
  if (key.key === repeatWordsKey) return { repeatWords: true };
  if ([...key.key].length === 1) return { character: key.key.codePointAt(0) };
  return scrollingKeys.has(key.key) ? { swallow: true } : null;
}

// The game's move that goes along (dx, dy), a step of one cell.
const moveAlong = (dx, dy) => facts.moves.find((move) => move.dx === dx && move.dy === dy);

// The key of a stroke or of a tap beside Corvel: the move toward the side it leans most to.
export function directionKey(dx, dy) {
  const move = Math.abs(dx) >= Math.abs(dy) ? moveAlong(dx > 0 ? 1 : -1, 0) : moveAlong(0, dy > 0 ? 1 : -1);
  return move.key.charCodeAt(0);
}

export const waitKey = facts.waitKey.charCodeAt(0);
