// The game page's hints and daily levels, asked of corvel-level's own solver and generator in the
// analysis worker, which is started only when first asked: the game's first paint fetches none of it.
// `levelBytesBound` is the largest level file the page opens (LevelFile.maxBytes), and `unfetched`
// the sentence that says the solver could not be fetched from the site: the page passes them in, so
// that this module, fetched later, shares no code with the page's first paint.
import { AnalysisClient } from "../analysis-module/analysis-client.js";

// Longer than any date: a longer text, cut to this, is still refused by the module, which says why.
const dateLengthBound = 11;
// What the player reads when the worker itself fails: never the runtime's own message.
const failures = {
  hint: "The solver stopped before it found a hint.",
  daily: "The day's level could not be made: the level maker stopped.",
};
const unloadable = "The solver cannot be loaded in this browser.";
const noPosition = "No hint can be given: the position on the board is not known.";

// The module says why not in fragments ("the board of 90 by 90 cells has too many ..."): here, sentences.
const sentence = (text) => text.charAt(0).toUpperCase() + text.slice(1) + (/[.!?]$/.test(text) ? "" : ".");
function asSentences(answer) {
  const said = { ...answer };
  for (const field of ["error", "reason"]) if (typeof said[field] === "string") said[field] = sentence(said[field]);
  return said;
}

const isCell = (p) => p && Number.isInteger(p.x) && Number.isInteger(p.y) && Math.abs(p.x) < 2 ** 31 && Math.abs(p.y) < 2 ** 31;

export function createGameAnalysis(levelBytesBound, unfetched) {
  // A worker for each kind of question, so that a hint never waits for a day's level; a newer question
  // of a kind supersedes the older at once. A worker whose memory grew for a hint is ended with it.
  const clients = { hint: new AnalysisClient({ endWhenGrown: true }), daily: new AnalysisClient({ endWhenGrown: true }) };
  const latest = { hint: 0, daily: 0 };  // the id of the newest question of each kind, 0 once forgotten
  let nextId = 1;

  // Resolves {id, ...the answer in sentences}, {id, error}, or {id, stale: true} once superseded.
  async function ask(kind, question) {
    const id = (latest[kind] = nextId++);
    const answer = await clients[kind].ask({ ...question, kind });
    if (!answer) return { id, stale: true };
    if (answer.fault === "load") return { id, error: answer.unfetched ? unfetched : unloadable };
    if (answer.fault) return { id, error: failures[kind] };
    return { ...asSentences(answer.result), id };
  }

  // An answer given at once, without the worker: it too supersedes the older question.
  function refuse(kind, error) {
    clients[kind].cancel();
    return Promise.resolve({ id: (latest[kind] = nextId++), error });
  }

  return {
    // A shortest win of the level (its file's bytes) from Corvel at hero and the Brugak at monster
    // ({x, y} each): resolves {id, searched: true, winnable, key, length}, {id, searched: false,
    // reason}, {id, error: a sentence}, or {id, stale: true} once a newer hint or forgetHint came.
    hint(levelBytes, hero, monster) {
      if (!isCell(hero) || !isCell(monster) || !(levelBytes instanceof Uint8Array)) return refuse("hint", noPosition);
      if (levelBytes.length > levelBytesBound)
        return refuse("hint", `No hint can be given: the level file is over ${levelBytesBound.toLocaleString("en")} bytes.`);
      return ask("hint", { bytes: levelBytes, hero: { x: hero.x, y: hero.y }, monster: { x: monster.x, y: monster.y } });
    },
    // The level of the UTC day written YYYY-MM-DD: resolves {id, date, text, command, shortestWin,
    // seed, size}, {id, error: a sentence}, or {id, stale: true} once a newer daily came.
    daily: (date) => ask("daily", { date: String(date).slice(0, dateLengthBound) }),
    // Whether the hint of this id is the latest asked for: a page shows no other.
    isLatestHint: (id) => id !== 0 && id === latest.hint,
    // The position changed: no hint asked for so far is wanted any more, and its search is ended.
    forgetHint() {
      clients.hint.cancel();
      latest.hint = 0;
    },
  };
}
