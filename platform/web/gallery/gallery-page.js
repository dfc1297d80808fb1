// The gallery page: a page of levels from the gallery's API at a time, sorted, filtered by size and
// searched in titles and authors, each linked to the game page. With no gallery at the API's
// address the page says so in a sentence; the rest of the site plays on.
import { startGameModule } from "../game-module/game-module.js";
import { keepSiteOffline } from "../offline/offline.js";
import * as LevelFile from "../shared/level-file.js";
import * as LevelLink from "../shared/level-link.js";
import * as Progress from "../shared/progress.js";
import { galleryClient, GalleryUnreachable } from "./gallery-api.js";
import { galleryAddress, galleryBounds } from "./gallery-facts.js";
import { levelItem } from "./gallery-list.js";
import { keptPlayer } from "./gallery-player.js";

const $ = (id) => document.getElementById(id);
const list = $("gallery");
const api = galleryClient(galleryAddress);
// Levels a page: enough to choose from, few enough that their pictures come at once.
const pageSize = 12;

for (const side of [$("min-side"), $("max-side")]) side.max = String(galleryBounds.side);

// The pages seen so far of the query shown: `cursors[i]` is what asks for page i (null the first).
const browsing = { query: {}, cursors: [null], page: 0, asked: null };

// A level's bytes from the API's base64url, bounded as any level file the pages open.
const levelBytes = (level) => LevelLink.decodeUpTo(level.level, LevelFile.maxBytes);

function readQuery() {
  const side = (input) => (input.value === "" || !input.checkValidity() ? undefined : Number(input.value));
  return { sort: $("sort").value, q: $("search").value.trim(), minSide: side($("min-side")), maxSide: side($("max-side")) };
}

const sentence = (fragment) => fragment.charAt(0).toUpperCase() + fragment.slice(1) + ".";

function say(text, isError = false) {
  $("gallery-status").textContent = text;
  $("gallery-status").classList.toggle("error", isError);
}

async function showPage(game) {
  const asked = (browsing.asked = new AbortController());
  list.setAttribute("aria-busy", "true");
  try {
    const answer = await api.levels({ ...browsing.query, cursor: browsing.cursors[browsing.page], limit: pageSize }, { signal: asked.signal });
    const levels = Array.isArray(answer.levels) ? answer.levels : [];
    const bytes = levels.map(levelBytes);
    const won = await Promise.all(bytes.map((level) => (level ? Progress.of(level) : null)));
    if (asked !== browsing.asked) return;
    list.replaceChildren(...levels.map((level, i) => levelItem(game, level, bytes[i], won[i])));
    browsing.cursors[browsing.page + 1] = answer.next ?? null;
    $("next-page").disabled = !answer.next;
    $("previous-page").disabled = browsing.page === 0;
    $("gallery-page-number").textContent = `Page ${browsing.page + 1}`;
    say(levels.length ? "" : browsing.page === 0 ? "No level matches." : "No more levels.");
  } catch (error) {
    if (asked !== browsing.asked || error.name === "AbortError") return;
    list.replaceChildren();
    say(error instanceof GalleryUnreachable ? `${sentence(error.message)} The levels and the game still play without it.`
      : `The gallery refused the list: ${error.message}.`, true);
  } finally {
    if (asked === browsing.asked) list.setAttribute("aria-busy", "false");
  }
}

// Who this browser is in the gallery, linked to their page.
const you = keptPlayer();
$("gallery-you").hidden = !you;
$("gallery-you-name").textContent = you?.name ?? "";

startGameModule().then((game) => {
  $("gallery-query").addEventListener("submit", (e) => {
    e.preventDefault();
    Object.assign(browsing, { query: readQuery(), cursors: [null], page: 0 });
    showPage(game);
  });
  $("next-page").addEventListener("click", () => {
    ++browsing.page;
    showPage(game);
  });
  $("previous-page").addEventListener("click", () => {
    browsing.page = Math.max(0, browsing.page - 1);
    showPage(game);
  });
  browsing.query = readQuery();
  return showPage(game);
});

keepSiteOffline();
