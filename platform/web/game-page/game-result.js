// How a game went: a game that has just ended is scored once (a won level of the pack or of the day
// goes into the player's progress), and what the page says of it waits for its box to close. What
// the page says waits for play-info.js, fetched for the first level that is not the site's own:
// until then there is nothing shown to change.
import { facts } from "../shared/game-facts.js";
import { playInfo, progress, sayUnfetched } from "./later.js";

// Pack levels and daily levels are the ones whose wins the levels page shows.
const keepsProgress = (about) => about?.kind === "pack" || about?.kind === "daily";

const score = { about: null, scored: false, hintsUsed: false, toShow: null };

// A new game of the level `about` (what the page says of it, null for the site's own level).
// Resolves once the page shows it.
export function scoreNewGame(about) {
  Object.assign(score, { about, scored: false, hintsUsed: false, toShow: null });
  if (keepsProgress(about)) progress.use(() => {}).catch(sayUnfetched);
  if (about || playInfo.now) return playInfo.use((info) => info.show(about)).catch(sayUnfetched);
  return null;
}

export function noteHintUsed() {
  score.hintsUsed = true;
}

// After every key: the game's state (game-module.js) and the level's bytes.
export function noteTheEnd({ status, turns }, bytes) {
  if (score.scored || status === facts.statuses.playing) return;
  score.scored = true;
  const escaped = status === facts.statuses.escaped;
  const { hintsUsed } = score;
  const result = { escaped, keys: turns, hintsUsed };
  score.toShow = escaped && keepsProgress(score.about)
    ? progress.use(async (kept) => ({ ...result, stored: await kept.recordWin(bytes, turns, hintsUsed) })).catch(() => ({ ...result, stored: false }))
    : Promise.resolve(result);
}

// The box that told of the end has closed: the page says how the game went.
export function showResultOnceBoxClosed() {
  const { about, toShow } = score;
  score.toShow = null;
  if (toShow) toShow.then((result) => playInfo.use((info) => info.showResult(about, result, facts.windowTitle))).catch(sayUnfetched);
}
