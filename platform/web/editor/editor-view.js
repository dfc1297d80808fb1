// The editor's board and what the check and the solver say about the level: the findings listed
// (the cells they speak of in yellow), the verdict, the traps, and the step of the win being shown.
import { cellSizeFor, drawBoard } from "./board-picture.js";
import { editor } from "./editor-state.js";

const $ = (id) => document.getElementById(id);
const board = $("editor-board");
const verdict = $("verdict");
const view = { pointedFinding: null };  // the finding under the pointer in the list: its cell alone is highlighted

// The cell a finding's line of the level file speaks of: the starts, the exit, or a cell's code.
function findingCell(line) {
  const { level } = editor;
  if (line === 2) return level.hero;
  if (line === 3) return level.monster;
  if (line === 4) return level.exit;
  const cell = line - 5;
  if (line >= 5 && cell < level.cells.length) return { x: cell % level.width, y: Math.floor(cell / level.width) };
  return null;
}

// Where Corvel stands at each trap of the win (before its key), with solve's words for it.
function trapCells() {
  const { analysis, level } = editor;
  const turns = analysis?.solve?.trapTurns || [];
  return turns.map(({ turn }, i) => {
    const at = turn === 1 ? [level.hero.x, level.hero.y] : analysis.steps[turn - 2].hero;
    return { x: at[0], y: at[1], text: analysis.trapTexts[i] };
  });
}

// The traps that spring on a cell, as solve words them, shown while the cell is pointed at.
export function showTrapsAt(cell) {
  const texts = cell ? trapCells().filter((t) => t.x === cell.x && t.y === cell.y).map((t) => t.text) : [];
  $("trap-note").textContent = texts.length ? `Trap: ${texts.join("; ")}` : "";
}

// What the board shows besides the level: the findings' cells, the step of the win, the traps and the cursor.
function shown() {
  const show = {};
  const lines = view.pointedFinding !== null ? [view.pointedFinding] : (editor.analysis?.check.findings || []).map((f) => f.line);
  show.highlighted = lines.map(findingCell).filter(Boolean);
  if (editor.solutionStep !== null && editor.solutionStep > 0) {
    const step = editor.analysis.steps[editor.solutionStep - 1];
    show.hero = { x: step.hero[0], y: step.hero[1] };
    show.monster = { x: step.monster[0], y: step.monster[1] };
    show.ended = step.status !== "Playing";
  }
  if (document.activeElement === board) show.cursor = editor.cursor;
  show.traps = trapCells();
  return show;
}

export function redraw() {
  const show = shown();
  board.dataset.trapCells = show.traps.map((t) => `${t.x},${t.y}`).join(" ");
  const zoom = Number($("zoom").value);
  editor.cellSize = cellSizeFor(editor.level, boardRoom(), zoom);
  board.classList.toggle("zoomed", zoom > 1);
  drawBoard(board, editor.game, editor.level, editor.cellSize, show);
}

// The pixels the board may take across: the window's width less the margins around the board.
function boardRoom() {
  const frame = board.parentElement;
  const style = getComputedStyle(frame);
  const padding = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
  // The frame's own bound on its content (a share of the window's width), where the style sets one.
  const bound = parseFloat(style.maxWidth) || Infinity;
  return Math.min(bound, document.documentElement.clientWidth - 2 * Math.max(0, frame.getBoundingClientRect().left + scrollX) - padding);
}
window.addEventListener("resize", () => redraw());
$("zoom").addEventListener("change", () => redraw());

// The findings as check lists them, past the first of a kind counted as check counts them; pointing
// at one highlights its cell alone.
function listFindings(check) {
  const more = Object.entries(check.leftOut || {}).map(([kind, count]) => {
    const item = document.createElement("li");
    item.textContent = `... and ${count} more ${kind}`;
    return item;
  });
  $("findings").replaceChildren(...check.findings.map((f) => {
    const item = document.createElement("li");
    item.textContent = f.line > 0 ? `line ${f.line}: ${f.message}` : f.message;
    item.dataset.kind = f.kind;
    item.dataset.line = f.line;
    item.addEventListener("pointerenter", () => ((view.pointedFinding = f.line), redraw()));
    item.addEventListener("pointerleave", () => ((view.pointedFinding = null), redraw()));
    return item;
  }), ...more);
}

// The worker's answer about the level: its findings, verdict and depth, in check's and solve's words.
export function showAnalysis(answer) {
  editor.analysis = answer;
  view.pointedFinding = null;
  showTrapsAt(null);
  const { check, solve } = answer;
  listFindings(check);
  // The depth in check's own words: how far ahead a player must look, then random play and the lock-outs.
  const [lookahead, details] = answer.depthTexts || [];
  if (solve?.winnable) {
    verdict.textContent = `can be won in ${solve.length} ${solve.length === 1 ? "key" : "keys"}` +
      (solve.traps !== undefined ? `, with ${solve.traps} ${solve.traps === 1 ? "trap" : "traps"}` : "") +
      (lookahead ? `; ${lookahead}` : "");
  } else {
    verdict.textContent = solve ? "cannot be won" : "too large to search";
  }
  $("depth-details").textContent = details ? `Depth: ${details}.` : "";
  $("solution-start").disabled = !solve?.winnable;
  verdict.setAttribute("aria-busy", "false");
  verdict.classList.remove("stale");
  redraw();
}
