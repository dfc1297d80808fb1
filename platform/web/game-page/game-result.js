// How a game went: a game that has just ended is scored once (a won level of the pack or of the day
// goes into the player's progress), and what the page says of it waits for its box to close. What
// the page says waits for play-info.js, fetched for the first level that is not the site's own:
// until then there is nothing shown to change.
import { facts } from "../shared/game-facts.js";
import { gallery, playInfo, progress, sayUnfetched } from "./later.js";

// Pack, daily and gallery levels are the ones whose wins the levels and gallery pages show.
const keepsProgress = (about) => about?.kind === "pack" || about?.kind === "daily" || about?.kind === "gallery";

// The games the gallery takes results of: its own levels and the day's.
const galleryTarget = (about) => (about?.kind === "gallery" ? { level: about.id } : about?.kind === "daily" ? { day: about.date } : null);

const score = { about: null, scored: false, hintsUsed: false, undoUsed: false, toShow: null };

// A new game of the level `about` (what the page says of it, null for the site's own level).
// Resolves once the page shows it.
export function scoreNewGame(about) {
  Object.assign(score, { about, scored: false, hintsUsed: false, undoUsed: false, toShow: null });
  gallery.now?.cleared();
  if (keepsProgress(about)) progress.use(() => {}).catch(sayUnfetched);
  if (about || playInfo.now) return playInfo.use((info) => info.show(about)).catch(sayUnfetched);
  return null;
}

export function noteHintUsed() {
  score.hintsUsed = true;
}

// After an undo, a redo or a restart: a turn taken back marks the game, and a game taken back into
// play is scored again when it ends, by the line of play that ends it.
export function noteReplayed({ status, undone }) {
  if (undone > 0) score.undoUsed = true;
  if (status === facts.statuses.playing) Object.assign(score, { scored: false, toShow: null });
}

// After every key: the game's state (game-module.js), the level's bytes, and `playedKeys()`, the keys
// of the turns that stand.
export function noteTheEnd({ status, turns }, bytes, playedKeys) {
  if (score.scored || status === facts.statuses.playing) return;
  score.scored = true;
  const escaped = status === facts.statuses.escaped;
  const { hintsUsed, undoUsed } = score;
  // The line of play the gallery plays again to prove a result: the turns that stand, not every key
  // typed before an undo.
  const result = { escaped, keys: turns, hintsUsed, undoUsed, line: playedKeys() };
  score.toShow = escaped && keepsProgress(score.about)
    ? progress.use(async (kept) => ({ ...result, stored: await kept.recordWin(bytes, turns, result) })).catch(() => ({ ...result, stored: false }))
    : Promise.resolve(result);
}

// The box that told of the end has closed: the page says how the game went.
export function showResultOnceBoxClosed() {
  const { about, toShow } = score;
  score.toShow = null;
  if (!toShow) return;
  const shown = toShow.then((result) => playInfo.use((info) => info.showResult(about, result, facts.windowTitle)).then(() => result));
  const target = galleryTarget(about);
  if (target) {
    shown.then((result) => gallery.use((play) => play.finished(target, { keys: result.line, hintsUsed: result.hintsUsed, undoUsed: result.undoUsed },
      (rank) => playInfo.now?.noteRank(rank)))).catch(sayUnfetched);
  } else {
    shown.catch(sayUnfetched);
  }
}
