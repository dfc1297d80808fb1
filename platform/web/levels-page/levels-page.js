// The levels page: the pack in its order, each level linked to the game page with a picture of its
// start painted by the game itself, its par, its traps and what this browser has kept of the
// player's wins.
import { startGameModule } from "../game-module/game-module.js";
import { keepSiteOffline } from "../offline/offline.js";
import { facts } from "../shared/game-facts.js";
import * as LevelPack from "../shared/level-pack.js";
import { drawLevel } from "../shared/level-picture.js";
import * as Progress from "../shared/progress.js";

const $ = (id) => document.getElementById(id);
const list = $("pack");

// The start as the game paints it, at the game's own cell size, with its ring and exit.
function picture(game, number, bytes) {
  const canvas = document.createElement("canvas");
  if (!drawLevel(canvas, game, bytes, facts.cellSize)) return null;
  canvas.className = "start";
  canvas.setAttribute("role", "img");
  canvas.setAttribute("aria-label", `The start of level ${number}`);
  return canvas;
}

function mark(record, par) {
  if (!record) return "not solved yet";
  const marks = [`solved in ${record.fewestKeys} keys`];
  if (record.fewestKeys <= par) marks.push("★ par");
  if (record.withoutHints) marks.push("✓ no hints");
  return marks.join(" · ");
}

function item(game, number, count, entry, bytes, won) {
  const li = document.createElement("li");
  const link = document.createElement("a");
  link.href = LevelPack.address(number);
  link.className = "level";
  const shown = picture(game, number, bytes);
  if (shown) link.append(shown);
  const words = document.createElement("span");
  words.className = "words";
  const name = document.createElement("strong");
  name.textContent = LevelPack.label(number, count, entry);
  const figures = document.createElement("span");
  figures.textContent = `par ${entry.par} · ${entry.traps} trap${entry.traps === 1 ? "" : "s"}`;
  const record = document.createElement("span");
  record.className = "mark";
  record.dataset.level = Progress.levelKey(bytes);
  record.textContent = mark(won, entry.par);
  words.append(name, figures, record);
  link.append(words);
  li.append(link);
  return li;
}

async function showPack(game) {
  try {
    const levels = await LevelPack.levels();
    const files = await Promise.all(levels.map((entry) => fetch("levels/" + entry.file).then((r) => {
      if (!r.ok) throw new Error(`levels/${entry.file} cannot be fetched from the site: ${r.status} ${r.statusText}`);
      return r.arrayBuffer();
    })));
    const bytes = files.map((file) => new Uint8Array(file));
    const won = await Promise.all(bytes.map((level) => Progress.of(level)));
    list.replaceChildren(...levels.map((entry, i) => item(game, i + 1, levels.length, entry, bytes[i], won[i])));
  } catch (error) {
    $("pack-error").textContent = `The level pack cannot be shown: ${error.message}`;
    $("pack-error").hidden = false;
  } finally {
    list.setAttribute("aria-busy", "false");
  }
}

Progress.kept().then((kept) => {
  if (kept) return;
  $("progress-note").textContent = "Progress is not kept: this browser does not let the page store it.";
  $("progress-note").hidden = false;
});

const forgetBox = $("forget-box");
$("forget").addEventListener("click", () => forgetBox.showModal());
forgetBox.addEventListener("close", async () => {
  if (forgetBox.returnValue !== "forget") return;
  $("forget-status").textContent = (await Progress.forget()) ? "Your progress is forgotten." : "This browser keeps no progress to forget.";
  for (const shown of document.querySelectorAll(".mark")) shown.textContent = mark(null);
});

// The game's window is not shown here: the game only paints the pictures.
startGameModule().then(showPack);

keepSiteOffline();
