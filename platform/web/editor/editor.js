// The level editor's page: the level being edited, where it comes from and Undo, and after every
// change corvel-level's own check and solve, run in a Web Worker so the page never waits for them.
// The board (painted by the game's own painter), the tools, Generate, the solution and the links
// are pieces of their own, sharing the page's state (editor-state.js).
import { AnalysisClient, compiledAnalysis } from "../analysis-module/analysis-client.js";
import { startGameModule } from "../game-module/game-module.js";
import { keepSiteOffline } from "../offline/offline.js";
import { facts } from "../shared/game-facts.js";
import * as LevelFile from "../shared/level-file.js";
import * as LevelLink from "../shared/level-link.js";
import * as LevelName from "../shared/level-name.js";
import { fromLevelJson, maxSide } from "./editor-board.js";
import { listenForGenerate } from "./editor-generate.js";
import * as EditorHistory from "./editor-history.js";
import { levelBytes, updateAddress } from "./editor-links.js";
import { stopSolution } from "./editor-solution.js";
import { editor } from "./editor-state.js";
import { listenForTools } from "./editor-tools.js";
import { redraw, showAnalysis } from "./editor-view.js";

const $ = (id) => document.getElementById(id);
// What Undo reaches back to: a long session of edits stays within a few megabytes.
const historySteps = 1000;
// What a nameless level (or one whose name is only spaces) is called.
const unnamed = "the level";
const nameOf = (raw) => LevelName.inert(raw, unnamed);

// ---- what the tests and the measuring script read: the latest times, never more than a bound ----
// Each list keeps its last `kept` entries, so that a long session's lists stay small.
function recentTimes(kept = 1000) {
  const times = [];
  times.note = (time) => {
    times.push(time);
    if (times.length > kept) times.splice(0, times.length - kept);
  };
  return times;
}
const measured = {
  // How long a click waited for the page: the search must never make it wait.
  inputDelays: (window.editorInputDelays = recentTimes()),
  // How long each change took to its verdict on screen.
  verdictTimes: (window.editorVerdictTimes = recentTimes()),
  // From each key press to the end of the page's work on it.
  keyTimes: (window.editorKeyTimes = recentTimes()),
};

// ---- the game, which paints the board; its window's boxes are never shown here ----
startGameModule().then((game) => {
  editor.game = game;
  redraw();
}, () => showError("The board cannot be drawn: the game could not be loaded; reload the page."));

// ---- undo and redo: every change records the state before it ----
const undoHistory = EditorHistory.create(historySteps);
const copyOf = (l) => ({ ...l, hero: { ...l.hero }, monster: { ...l.monster }, exit: { ...l.exit }, cells: [...l.cells] });
const snapshot = () => ({ level: copyOf(editor.level), name: editor.name, fileBytes: editor.fileBytes });

function showState(state) {
  ({ name: editor.name, fileBytes: editor.fileBytes } = state);
  editor.level = copyOf(state.level);
  $("width").value = editor.level.width;
  $("height").value = editor.level.height;
  $("level-name").textContent = editor.name;
  clearError();
  levelChanged();
}
function undoOrRedo(which) {
  const state = undoHistory[which](snapshot());
  if (state) showState(state);
  showHistory();
}
function showHistory() {
  $("undo").disabled = !undoHistory.canUndo();
  $("redo").disabled = !undoHistory.canRedo();
}
// Runs `change` on the level; when it changed anything, Undo can bring back the level before it.
function change(changeLevel) {
  const before = snapshot();
  if (!changeLevel()) return false;
  undoHistory.record(before);
  showHistory();
  edited();
  return true;
}

// ---- the analysis worker: corvel-level's check, solve and generate ----
// Compiled at once, while the page starts. A worker busy with a question no longer wanted is ended
// once it has had a tenth of a second.
compiledAnalysis().catch(() => {});
const analyser = new AnalysisClient({ patience: 100 });
const ask = (question, onProgress) => analyser.ask(question, onProgress);

// What a fault of the worker means for the level, in the player's words, never the runtime's.
const faults = {
  memory: "the checker needs more memory for this level than the page can give it",
  stopped: "the checker stopped before it finished with this level",
  load: "the checker cannot be loaded; reload the page",
};
const faultText = (fault) => faults[fault];

// ---- the pieces of the page ----
listenForTools({ change, edited, showError });
listenForGenerate({ ask, cancel: () => analyser.cancel(), faultText, showError, levelChanged, openLevel });

// After every change: the level drawn at once, its findings and verdict as soon as the worker
// answers. Rapid changes (a key held down, a drag) are answered for the last of them.
const verdict = $("verdict");
async function levelChanged() {
  const asked = ++editor.generation;
  const started = performance.now();
  stopSolution();
  redraw();
  updateAddress();
  verdict.setAttribute("aria-busy", "true");
  verdict.classList.add("stale");
  const answer = await ask({ kind: "analyse", name: editor.name, bytes: levelBytes() });
  if (!answer || asked !== editor.generation) return;
  if (answer.fault) {
    verdict.textContent = "not checked";
    $("depth-details").textContent = "";
    verdict.setAttribute("aria-busy", "false");
    return showError(`${editor.name}: ${faultText(answer.fault)}.`);
  }
  showAnalysis(answer.result);
  measured.verdictTimes.note(performance.now() - started);
}

function showError(text) {
  $("error").textContent = text;
  $("error").hidden = false;
}
const clearError = () => ($("error").hidden = true);
// A level that could not even be read (a file too large, a broken link) is turned away as one that
// was read and refused: whatever was asked about the level before, a Generate under way included,
// ends, so that its answer neither wipes the refusal nor replaces the level being edited.
function turnAway(text) {
  showError(text);
  return levelChanged();
}

// ---- opening a level: from the site, a file, a link or the generator ----
// A refused level is explained as corvel-level check explains it, and the level being edited stays.
// `note`, when given, is shown too (why another level was not opened); `record` false opens the
// page's first level, which there is nothing to undo to.
async function openLevel(newName, bytes, { note = null, record = true } = {}) {
  const asked = ++editor.generation;
  verdict.setAttribute("aria-busy", "true");
  const answer = await ask({ kind: "read", name: newName, bytes, maxSide });
  if (!answer || asked !== editor.generation) return;
  const { check, size, level: read } = answer.result || {};
  const why = (text) => turnAway([text, note].filter(Boolean).join("\n"));
  if (answer.fault) return why(`${newName}: ${faultText(answer.fault)}.`);
  if (!check.usable) {
    const where = check.refusal.line > 0 ? `${newName}:${check.refusal.line}` : newName;
    return why(`${where}: refused: ${check.refusal.fault}`);
  }
  if (!read) {
    return why(`${newName}: the editor takes boards of up to ${maxSide} by ${maxSide} cells, and this one is ` +
               `${size[0]} by ${size[1]} (corvel-level check and solve take it)`);
  }
  if (note) showError(note);
  else clearError();
  if (record) undoHistory.record(snapshot());
  showHistory();
  editor.level = fromLevelJson(read);
  editor.name = newName;
  editor.fileBytes = bytes;
  $("width").value = editor.level.width;
  $("height").value = editor.level.height;
  $("level-name").textContent = editor.name;
  return levelChanged();
}

// The level changed by the editor: from now on it is the text saving writes.
function edited() {
  editor.fileBytes = null;
  clearError();
  levelChanged();
}

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; in a text field they are the field's own.
$("undo").addEventListener("click", () => undoOrRedo("undo"));
$("redo").addEventListener("click", () => undoOrRedo("redo"));
document.addEventListener("keydown", (e) => {
  if (!(e.ctrlKey || e.metaKey) || e.altKey || e.target.closest?.("input, select, textarea")) return;
  const key = e.key.toLowerCase();
  if (key === "z") undoOrRedo(e.shiftKey ? "redo" : "undo");
  else if (key === "y" && !e.shiftKey) undoOrRedo("redo");
  else return;
  e.preventDefault();
});

// ---- open, save, link, play-test ----
$("open-level").addEventListener("click", () => $("level-file").click());
$("level-file").addEventListener("change", (e) => {
  const file = e.target.files[0];
  e.target.value = "";
  if (file) openFile(file);
});
document.addEventListener("dragover", (e) => {
  if (!e.dataTransfer.types.includes("Files")) return;
  e.preventDefault();
  e.dataTransfer.dropEffect = "copy";
});
// One level file is opened at a time: of several dropped, the first, and the page says so.
document.addEventListener("drop", (e) => {
  if (!e.dataTransfer.files.length) return;
  e.preventDefault();
  const { file, note } = LevelFile.firstOf(e.dataTransfer.files);
  openFile(file, note || null);
});

async function openFile(file, note = null) {
  const fileName = nameOf(file.name);
  // Busy from the moment the file is chosen: its verdict, or its refusal, is on the way.
  verdict.setAttribute("aria-busy", "true");
  let bytes;
  try {
    bytes = await LevelFile.read(file);
  } catch (error) {
    return turnAway([`${fileName}: ${error.message}`, note].filter(Boolean).join("\n"));
  }
  openLevel(fileName, bytes, { note });
}

// ---- start: the level the address carries, else the site's ----
async function openAddressedLevel(linked, { record = true } = {}) {
  if (linked?.bytes) return openLevel(linked.name, linked.bytes, { record });
  const broken = linked && `${linked.name}: ${linked.fault}`;
  if (broken && editor.analysis) return turnAway(broken);
  try {
    const response = await fetch(facts.levelFile, { cache: "no-store" });
    if (response.ok) return openLevel(facts.levelFile, new Uint8Array(await response.arrayBuffer()), { note: broken, record });
  } catch {
    // no level on the site: a new one
  }
  $("level-name").textContent = editor.name;
  if (broken) showError(broken);
  return levelChanged();
}
const sameBytes = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);
window.addEventListener("hashchange", () => {
  const linked = LevelLink.parse(location.hash);
  if (linked && !(linked.bytes && editor.fileBytes && sameBytes(linked.bytes, editor.fileBytes))) openAddressedLevel(linked);
});

// Measured after the page's own work on the event.
document.addEventListener("pointerdown", (e) => measured.inputDelays.note(performance.now() - e.timeStamp), true);
document.addEventListener("keydown", (e) => measured.keyTimes.note(performance.now() - e.timeStamp));

for (const id of ["width", "height"]) $(id).max = maxSide;
$("level-name").textContent = editor.name;
showHistory();
redraw();
openAddressedLevel(LevelLink.parse(location.hash), { record: false });

keepSiteOffline();
