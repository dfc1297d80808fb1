// The editor's tools: walls, starts and the exit placed by mouse, pen or finger (a drag along
// walls is one change) and by keyboard, and a new level or the level resized to the size fields.
import { hit, hitAlong, inRing } from "./board-picture.js";
import * as EditorBoard from "./editor-board.js";
import { editor } from "./editor-state.js";
import { redraw, showTrapsAt } from "./editor-view.js";

const $ = (id) => document.getElementById(id);
const board = $("editor-board");
// What the page gives the tools: `change(f)` runs f on the level as one step of Undo, `edited()`
// tells of a change already made (a drag's later walls), `showError(text)` says what went wrong.
const page = { change: null, edited: null, showError: null };
// The drag under way with the walls tool: {pointer, open, side, last}.
const tools = { drawing: null };

// The size the width and height fields ask for, or null (and the page says why).
export function sizeFromFields(showError) {
  const width = Number($("width").value), height = Number($("height").value);
  const fits = (n) => Number.isInteger(n) && n >= 1 && n <= EditorBoard.maxSide;
  if (fits(width) && fits(height)) return { width, height };
  showError(`Width and height must be whole numbers from 1 to ${EditorBoard.maxSide}.`);
  return null;
}

export function listenForTools({ change, edited, showError }) {
  Object.assign(page, { change, edited, showError });
  board.addEventListener("pointerdown", startTool);
  board.addEventListener("pointermove", movePointer);
  const endDrawing = (e) => tools.drawing && e.pointerId === tools.drawing.pointer && (tools.drawing = null);
  board.addEventListener("pointerup", endDrawing);
  board.addEventListener("pointercancel", endDrawing);
  board.addEventListener("lostpointercapture", endDrawing);
  board.addEventListener("pointerleave", () => tools.drawing || showTrapsAt(null));
  board.addEventListener("focus", redraw);
  board.addEventListener("blur", redraw);
  board.addEventListener("keydown", boardKey);
  $("new-level").addEventListener("click", () => resizeTo(EditorBoard.newLevel));
  $("resize").addEventListener("click", () => resizeTo((width, height) => EditorBoard.resized(editor.level, width, height)));
}

const tool = () => document.querySelector("input[name=tool]:checked").value;

// A point of the board in its own pixels.
function boardPoint(e) {
  const box = board.getBoundingClientRect();
  return { x: ((e.clientX - box.left) * board.width) / box.width, y: ((e.clientY - box.top) * board.height) / box.height };
}

// A press with a tool: a wall opened or closed (and a drag begun), or a start or the exit placed.
function startTool(e) {
  if (!e.isPrimary || e.button > 0) return;
  const { level } = editor;
  const point = boardPoint(e);
  const at = hit(editor.cellSize, point.x, point.y);
  const place = tool();
  if (inRing(level, at)) editor.cursor = { x: at.x, y: at.y };
  if (place === "walls") {
    const open = EditorBoard.sideOpen(level, at.x, at.y, at.side);
    if (open === null) return;
    tools.drawing = { pointer: e.pointerId, open: !open, side: at.side, last: point };
    board.setPointerCapture(e.pointerId);
    page.change(() => EditorBoard.setSide(editor.level, at.x, at.y, at.side, !open));
  } else if (place === "exit") {
    if (inRing(level, at)) page.change(() => EditorBoard.moveExit(editor.level, at));
  } else if (EditorBoard.inside(level, at.x, at.y)) {
    page.change(() => ((editor.level[place] = { x: at.x, y: at.y }), true));
  } else {
    page.showError(`${place === "hero" ? "Corvel" : "The Brugak"} must start on the board.`);
  }
}

// Pointing at a cell shows its traps; a drag with the walls tool gives every wall it passes along the
// state the first one took, the whole drag one step of Undo.
function movePointer(e) {
  const point = boardPoint(e);
  if (!tools.drawing) return showTrapsAt(hit(editor.cellSize, point.x, point.y));
  const drawing = tools.drawing;
  if (e.pointerId !== drawing.pointer) return;
  // Every few pixels between the last point and this one, so that a fast stroke misses no wall.
  const steps = Math.max(1, Math.ceil(Math.hypot(point.x - drawing.last.x, point.y - drawing.last.y) / (editor.cellSize / 3)));
  let changed = false;
  for (let i = 1; i <= steps; ++i) {
    const x = drawing.last.x + ((point.x - drawing.last.x) * i) / steps, y = drawing.last.y + ((point.y - drawing.last.y) * i) / steps;
    const at = hitAlong(editor.cellSize, x, y, drawing.side);
    changed = EditorBoard.setSide(editor.level, at.x, at.y, at.side, drawing.open) || changed;
  }
  drawing.last = point;
  if (changed) page.edited();
}

// The board by keyboard: the arrows move a cursor over the cells (and the ring around them), the
// game's move keys open or close that side of its cell, c, b and e place Corvel, the Brugak and the exit.
const arrows = { ArrowUp: [0, -1], ArrowDown: [0, 1], ArrowLeft: [-1, 0], ArrowRight: [1, 0] };
function boardKey(e) {
  if (e.ctrlKey || e.metaKey || e.altKey) return;
  const { level, cursor } = editor;
  const key = e.key.toLowerCase();
  const side = key.length === 1 ? EditorBoard.sideOfKey(key) : null;
  if (arrows[e.key]) {
    const [dx, dy] = arrows[e.key];
    editor.cursor = { x: Math.min(Math.max(cursor.x + dx, -1), level.width), y: Math.min(Math.max(cursor.y + dy, -1), level.height) };
    showTrapsAt(editor.cursor);
    redraw();
  } else if (side) {
    page.change(() => EditorBoard.toggleSide(editor.level, cursor.x, cursor.y, side));
  } else if (key === "e") {
    page.change(() => EditorBoard.moveExit(editor.level, cursor));
  } else if ((key === "c" || key === "b") && EditorBoard.inside(level, cursor.x, cursor.y)) {
    page.change(() => ((editor.level[key === "c" ? "hero" : "monster"] = { ...cursor }), true));
  } else {
    return;
  }
  e.preventDefault();
}

// A new level, or the level resized, at the size the fields ask for.
function resizeTo(make) {
  const size = sizeFromFields(page.showError);
  if (size) page.change(() => ((editor.level = make(size.width, size.height)), true));
}
