// The game page's modules that its first paint does without: each is fetched when first needed,
// at its first `use`, and `now` holds it once it is here. A module fetched later imports nothing of
// the page's own: what it needs is handed to it (here, or by the code that uses it), since shared
// code would become a file of its own fetched before the first paint.
import * as LevelFile from "../shared/level-file.js";

// A piece the page could not fetch: the site out of reach, or moved on to a newer version that no
// longer has this page's pieces. Reloading fetches the page as the site has it now. The message
// follows a name ("Level 3 of the pack: ...") or, made a sentence, stands alone.
class Unfetched extends Error {}
const unfetched = (what) => new Unfetched(`${what} could not be fetched from the site; reload the page`);
const sentence = (fragment) => fragment.charAt(0).toUpperCase() + fragment.slice(1) + ".";

// `does` says what the piece does for the player, for the sentence that says it is missing.
function later(load, does) {
  const entry = {
    promise: null,
    now: null,  // the module, once it is here
    // Runs `action(module)` once the module is here; a failed fetch rejects with an Unfetched and
    // is tried again next time.
    use(action) {
      entry.promise ??= load().then((module) => (entry.now = module), () => {
        entry.promise = null;
        throw unfetched(`the part of the page that ${does}`);
      });
      return entry.promise.then(action);
    },
  };
  return entry;
}

// For a use that has no place of its own to tell a piece that could not be fetched: the page's
// status line says it. Any other failure is reported as uncaught, and the page goes on.
export function sayUnfetched(error) {
  if (error instanceof Unfetched) document.getElementById("status-text").textContent = sentence(error.message);
  else reportError(error);
}

export const playInfo = later(() => import("./play-info.js"), "shows the level's title and how the game went");
export const progress = later(() => import("../shared/progress.js"), "keeps your progress");
export const levelPack = later(() => import("../shared/level-pack.js"), "reads the level pack");
export const copyText = later(() => import("./copy-text.js").then((m) => m.CopyText), "copies links");
export const hints = later(() => import("./game-hints.js"), "gives hints");
export const analysis = later(() => import("./game-analysis.js")
  .then((m) => m.createGameAnalysis(LevelFile.maxBytes, sentence(unfetched("the solver").message))), "asks the solver");

// The analysis client (hints and the daily level) or, when it cannot be fetched, one that says so
// to every question.
export const gameAnalysis = () => analysis.use((client) => client).catch((error) => {
  const unreachable = { error: sentence(error.message) };
  return { hint: async () => unreachable, daily: async () => unreachable, isLatestHint: () => true };
});
