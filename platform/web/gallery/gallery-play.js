// The gallery on the game page, fetched when a gallery level is asked for or a game of one (or of
// the day) has ended: the level itself, the finished game sent with its keys and the server's answer
// shown (rank, par, the leaderboard's best ten and the player's own row, the new rating), likes,
// dislikes and reports. Every finished game waits in the outbox until the server has answered it.
// Imports nothing of the pages' own: the address and the bounds are handed to it.
import { galleryClient, GalleryRefused, GalleryUnreachable } from "./gallery-api.js";
import { outbox } from "./gallery-outbox.js";
import { keptPlayer, newRequestKey, playerFor } from "./gallery-player.js";

const $ = (id) => document.getElementById(id);
const sentence = (fragment) => fragment.charAt(0).toUpperCase() + fragment.slice(1) + ".";
const element = (tag, fields = {}, ...children) => {
  const made = Object.assign(document.createElement(tag), fields);
  made.append(...children);
  return made;
};

// The gallery levels last opened in this browser, newest first, each the API's answer, so that they
// play offline; a few dozen levels of the largest size take well under a megabyte.
const openedKey = "corvel-gallery-opened";
const mostOpenedKept = 50;

function keptLevels() {
  try {
    const kept = JSON.parse(localStorage.getItem(openedKey));
    return Array.isArray(kept) ? kept.filter((level) => level && typeof level.id === "string" && typeof level.level === "string") : [];
  } catch {
    return [];
  }
}

function keepOpened(level) {
  try {
    const others = keptLevels().filter((kept) => kept.id !== level.id);
    localStorage.setItem(openedKey, JSON.stringify([level, ...others].slice(0, mostOpenedKept)));
  } catch {
    // Not kept: it plays online only.
  }
}

// Answers after which the game waits in the outbox: the server could not take it now.
const tryLater = new Set([401, 429, 503]);

// `address` is the API's, `bounds` the server's, `outboxKey` the outbox's (gallery-facts.js).
export function galleryPlay(address, bounds, outboxKey) {
  const api = galleryClient(address, () => keptPlayer()?.token);
  const Outbox = outbox(outboxKey);
  // The game whose answer the page shows: {key, target, onRank}.
  let shown = null;
  // One sending at a time in a page: a game sent twice at once would still count once, by its key.
  let sending = Promise.resolve();

  const say = (text) => ($("gallery-said").textContent = text);

  // Sends every game waiting, oldest first, until the gallery cannot be reached. A sending that
  // failed of itself does not stop the next.
  function sendWaiting() {
    sending = sending.catch(reportError).then(async () => {
      if (!keptPlayer()) return;
      for (const entry of Outbox.waiting()) {
        if (!(await sendOne(entry))) return;
      }
    });
    return sending;
  }

  // False when the game must wait for later.
  async function sendOne(entry) {
    const isShown = shown?.key === entry.key;
    let answer;
    try {
      answer = await api.sendResult(entry.target, { keys: entry.keys, hints: entry.hints, undo: entry.undo }, entry.key);
    } catch (error) {
      // Only the server's own refusal is an answer: anything else leaves the game waiting.
      const later = !(error instanceof GalleryRefused) || tryLater.has(error.status);
      if (!later) Outbox.answered(entry.key);
      if (isShown) {
        say(later ? `Your result is kept in this browser and goes to the gallery once it can be reached (${error.message}).`
          : `The gallery refused your result: ${error.message}.`);
      }
      return !later;
    }
    Outbox.answered(entry.key);
    if (isShown) await showAnswer(answer);
    return true;
  }

  // The answer's words come with the leaderboard they speak of, not before it.
  async function showAnswer(answer) {
    const { target, onRank } = shown;
    const rating = answer.playerRating === undefined ? "" : ` · your rating ${Math.round(answer.playerRating)}`;
    await showLeaderboard(target);
    const keys = `${answer.keys} key${answer.keys === 1 ? "" : "s"}`;
    say(answer.outcome === "escaped" ? `Rank ${answer.rank} in the gallery · ${keys} · par ${answer.par}${rating}` : `A loss after ${keys} is recorded${rating}`);
    if (answer.outcome === "escaped") onRank?.(answer.rank);
    if (target.level) showVotes(target.level);
  }

  async function showLeaderboard(target) {
    let board;
    try {
      board = await api.leaderboard(target);
    } catch (error) {
      $("gallery-board").replaceChildren(element("p", { textContent: sentence(`the leaderboard cannot be shown: ${error.message}`) }));
      return;
    }
    const row = (entry, mine) => element("tr", { className: mine ? "mine" : "" },
      element("td", { textContent: String(entry.rank) }), element("td", { textContent: mine ? `${entry.name} (you)` : entry.name }),
      element("td", { textContent: String(entry.keys) }));
    const me = keptPlayer()?.player;
    const rows = board.entries.map((entry) => row(entry, entry.player === me));
    if (board.mine && !board.entries.some((entry) => entry.player === me)) rows.push(row(board.mine, true));
    const head = element("tr", {}, ...["Rank", "Player", "Keys"].map((name) => element("th", { scope: "col", textContent: name })));
    $("gallery-board").replaceChildren(element("table", { className: "leaderboard" }, element("caption", { textContent: "Leaderboard" }),
      element("thead", {}, head), element("tbody", {}, ...rows)));
  }

  // Like, dislike and report, for a level of the gallery.
  function showVotes(id) {
    const said = element("span", { className: "gallery-vote-said" });
    said.setAttribute("role", "status");
    const vote = (value, text) => {
      const button = element("button", { type: "button", textContent: text });
      button.addEventListener("click", () => api.vote(id, value).then(() => (said.textContent = value > 0 ? "You like this level." : "You dislike this level."),
        (error) => (said.textContent = sentence(error.message))));
      return button;
    };
    const reason = element("input", { maxLength: bounds.reason, required: true });
    const report = element("form", { className: "gallery-report", hidden: true },
      element("label", {}, "Why should a moderator look at this level? ", reason), " ", element("button", { textContent: "Send report" }));
    report.addEventListener("submit", (e) => {
      e.preventDefault();
      api.report(id, reason.value.trim()).then(() => {
        report.hidden = true;
        said.textContent = "Thank you: a moderator will look at this level.";
      }, (error) => (said.textContent = sentence(error.message)));
    });
    const reportButton = element("button", { type: "button", textContent: "Report…" });
    reportButton.addEventListener("click", () => {
      report.hidden = false;
      reason.focus();
    });
    $("gallery-actions").replaceChildren(vote(1, "Like"), " ", vote(-1, "Dislike"), " ", reportButton, " ", said, report);
  }

  // The first result of a browser asks the player's name; the game waits in the outbox meanwhile.
  function askName() {
    const name = element("input", { maxLength: bounds.name, required: true, autocomplete: "nickname" });
    const form = element("form", { className: "gallery-name" },
      element("label", {}, "Your name in the gallery ", name), " ", element("button", { textContent: "Send my result" }),
      element("p", { className: "note", textContent: "This browser keeps your name and a token that proves it is you, until you forget them on your player page." }));
    form.addEventListener("submit", async (e) => {
      e.preventDefault();
      try {
        await playerFor(api, name.value.trim());
      } catch (error) {
        say(sentence(error.message));
        return;
      }
      form.remove();
      say("Sending your result to the gallery…");
      await sendWaiting();
    });
    $("gallery-actions").replaceChildren(form);
    say("Your result is kept in this browser until you send it.");
  }

  return {
    level: (id) => api.level(id).then((level) => {
      keepOpened(level);
      return level;
    }, (error) => {
      // A level opened before plays offline from the copy this browser kept of it.
      const kept = error instanceof GalleryUnreachable && keptLevels().find((level) => level.id === id);
      if (kept) return kept;
      throw error;
    }),
    // A game of `target` ({level: ID} or {day: DATE}) has ended with the line of play `keys`, with
    // or without hints and undo; `onRank(rank)` hears of its rank once the server has answered a win.
    finished(target, { keys, hintsUsed, undoUsed }, onRank) {
      const entry = { key: newRequestKey(), target, keys, hints: hintsUsed, undo: undoUsed };
      shown = { key: entry.key, target, onRank };
      $("gallery-board").replaceChildren();
      $("gallery-actions").replaceChildren();
      $("gallery-result").hidden = false;
      if (!Outbox.keep(entry)) {
        // Sent once, as it stands: this browser cannot keep it for later.
        say("This browser keeps no more results: yours is sent now or not at all.");
        return keptPlayer() ? sendOne(entry) : undefined;
      }
      if (!keptPlayer()) return askName();
      say("Sending your result to the gallery…");
      return sendWaiting();
    },
    // A new game: what was shown of the last is gone.
    cleared() {
      shown = null;
      $("gallery-result").hidden = true;
    },
    sendWaiting,
  };
}
