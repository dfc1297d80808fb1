// A player's page: player.html#player=ID, or this browser's own player without one. Their rating,
// levels published and wins from the gallery's API, their levels each linked to the game page, and,
// for this browser's own player, Delete on each level (asked first) and the way to forget them here.
import { keepSiteOffline } from "../offline/offline.js";
import { galleryLevelAddress } from "../shared/level-link.js";
import { galleryClient } from "./gallery-api.js";
import { galleryAddress } from "./gallery-facts.js";
import { forgetPlayer, keptPlayer } from "./gallery-player.js";

const $ = (id) => document.getElementById(id);
const api = galleryClient(galleryAddress, () => keptPlayer()?.token);
const sentence = (fragment) => fragment.charAt(0).toUpperCase() + fragment.slice(1) + ".";
const plural = (count, word) => `${count} ${word}${count === 1 ? "" : "s"}`;

const asked = new URLSearchParams(location.hash.slice(1)).get("player");
const own = keptPlayer();
const id = asked ?? own?.player ?? null;
const isOwn = own !== null && id === own.player;

// A level in the list; this browser's own player may delete it, once asked.
function levelRow(level) {
  const li = document.createElement("li");
  const link = Object.assign(document.createElement("a"), { href: galleryLevelAddress(level.id), textContent: level.title });
  li.append(link, ` · ${level.width} × ${level.height} · par ${level.par} · ${plural(level.plays, "play")}`);
  if (isOwn) {
    const remove = Object.assign(document.createElement("button"), { type: "button", textContent: "Delete" });
    remove.setAttribute("aria-label", `Delete ${level.title}`);
    remove.addEventListener("click", () => askToDelete(level, li));
    li.append(" ", remove);
  }
  return li;
}

let deleting = null;
function askToDelete(level, row) {
  deleting = { level, row };
  $("delete-text").textContent = `“${level.title}” leaves the gallery with its results, votes and leaderboard. This cannot be undone.`;
  $("delete-box").showModal();
}
$("delete-box").addEventListener("close", async () => {
  const chosen = deleting;
  deleting = null;
  if ($("delete-box").returnValue !== "delete" || !chosen) return;
  try {
    await api.deleteLevel(chosen.level.id);
    chosen.row.remove();
    $("player-status").textContent = `“${chosen.level.title}” is deleted.`;
  } catch (error) {
    $("player-status").textContent = sentence(`“${chosen.level.title}” could not be deleted: ${error.message}`);
  }
});

$("forget-player").addEventListener("click", () => $("forget-player-box").showModal());
$("forget-player-box").addEventListener("close", () => {
  if ($("forget-player-box").returnValue !== "forget") return;
  forgetPlayer();
  $("player-own").hidden = true;
  $("player-status").textContent = "This browser no longer knows you.";
});

async function showPlayer() {
  if (!id) {
    $("player-status").textContent = "This browser knows no player yet: a name is asked at your first publish or result.";
    return;
  }
  try {
    const [player, levels] = await Promise.all([api.player(id), api.levels({ author: id, limit: 100 })]);
    $("player-name").textContent = player.name;
    document.title = `${player.name}: ${document.title}`;
    $("player-figures").textContent = `Rating ${Math.round(player.rating)} · ${plural(player.published, "level")} published · ${plural(player.wins, "win")}`;
    $("player-figures").hidden = false;
    $("player-levels-caption").textContent = isOwn ? "My levels" : "Levels published";
    $("player-levels-caption").hidden = false;
    $("player-levels").replaceChildren(...levels.levels.map(levelRow));
    $("player-own").hidden = !isOwn;
  } catch (error) {
    $("player-status").textContent = sentence(error.message);
  }
}

showPlayer();
keepSiteOffline();
