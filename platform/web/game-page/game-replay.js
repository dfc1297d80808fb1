// Around the window: undo, redo and restart, the count of keys in the game in progress (with the
// level's par, when it has one), and after a loss a New Game button and the keys that ended it. Each
// step is asked of the game, which plays the level again from its bytes: the page keeps no rules.
import { facts } from "../shared/game-facts.js";
import { replayKeys } from "./game-keys.js";

const $ = (id) => document.getElementById(id);
const replay = { par: null };

// `step(name)` takes a turn back, plays one again or starts over; `newGame()` is New Game.
export function prepareReplay({ step, newGame }) {
  for (const [name, keys] of Object.entries(replayKeys)) {
    const button = $(name);
    button.setAttribute("aria-keyshortcuts", keys.shortcuts);
    button.title = keys.named;
    button.addEventListener("click", () => step(name));
  }
  $("keys-named").textContent += Object.values(replayKeys).map((keys) => `; ${keys.named} ${keys.does}`).join("");
  $("lost-new-game").addEventListener("click", newGame);
}

// A new game of the level `about` (what the page says of it): its par is shown beside the count.
export function showLevel(about) {
  replay.par = about?.par ?? null;
}

// The game after any call into it (game-module.js's state); `keysPlayed()` gives its line of play,
// asked for only once it is lost.
export function showTurns({ status, turns, undone }, keysPlayed) {
  const count = replay.par ? `keys ${turns} · par ${replay.par}` : `keys ${turns}`;
  if ($("key-count").textContent !== count) $("key-count").textContent = count;
  $("undo").disabled = turns === 0;
  $("redo").disabled = undone === 0;
  const lost = status === facts.statuses.caught;
  $("lost").hidden = !lost;
  $("lost-keys").textContent = lost ? keysPlayed() : "";
}
