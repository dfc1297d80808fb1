// What the game page says around the window about the level in play: which level it is, how the
// last game went, the next level, the day's command and result to share, and hints. Fetched for the
// first level that is not the site's own.
import { CopyText } from "./copy-text.js";
import * as LevelPack from "../shared/level-pack.js";

const $ = (id) => document.getElementById(id);
let shared = null;  // the daily result to share: {title, text, url}

// `about` is what the page says of the level in play: {kind: "pack", number, count, entry},
// {kind: "daily", date, par, command, size: [columns, rows]}, {kind: "named", name}, or null for
// the site's own level.
function title(about) {
  if (!about) return "";
  if (about.kind === "pack") return LevelPack.label(about.number, about.count, about.entry);
  if (about.kind === "daily") return `Daily level · ${about.date} · ${about.size.join(" × ")}`;
  return about.name;
}

const par = (about) => (about?.kind === "pack" ? about.entry.par : about?.kind === "daily" ? about.par : null);

// A new game of the level `about`.
export function show(about) {
  $("level-title").textContent = title(about);
  $("level-title").hidden = !about;
  $("daily-command").hidden = about?.kind !== "daily";
  $("daily-command-text").textContent = about?.kind === "daily" ? about.command : "";
  $("result").textContent = "";
  $("next-level").hidden = true;
  $("share-result").hidden = true;
  $("hint-text").textContent = "";
}

// How a game that ended went: {escaped, keys, hintsUsed, stored}; `site` is the game's name, which a
// shared result begins with.
export function showResult(about, result, site) {
  const parKeys = par(about);
  $("result").textContent = result.escaped
    ? [`Escaped in ${result.keys} keys`, parKeys && `par ${parKeys}`, result.hintsUsed && "with hints"].filter(Boolean).join(" · ")
    : `Caught after ${result.keys} keys. New Game starts again.`;
  if (result.stored === false) $("result").textContent += " (Progress is not kept: this browser does not let the page store it.)";
  if (result.escaped && about?.kind === "pack") showNextLevel(about);
  if (result.escaped && about?.kind === "daily") {
    const hints = result.hintsUsed ? "with hints" : "no hints";
    shared = {
      title: site,
      text: `${site} · daily ${about.date} · escaped in ${result.keys} keys · par ${parKeys} · ${hints}`,
      url: new URL(`index.html#daily=${about.date}`, location.href).href,
    };
    $("share-result").hidden = false;
  }
}

function showNextLevel(about) {
  const next = $("next-level");
  const last = about.number >= about.count;
  next.href = last ? "levels.html" : LevelPack.address(about.number + 1);
  next.textContent = last ? "All levels" : "Next level";
  next.hidden = false;
}

// Shares the result without spoilers: the Web Share API where there is one, else the clipboard.
async function share() {
  const { title: sharedTitle, text, url } = shared;
  try {
    if (navigator.share) return await navigator.share({ title: sharedTitle, text, url });
  } catch (error) {
    if (error.name === "AbortError") return;
  }
  await CopyText.offer(`${text} ${url}`, "result");
}
$("share-result").addEventListener("click", share);

export const showHint = (text) => ($("hint-text").textContent = text);
