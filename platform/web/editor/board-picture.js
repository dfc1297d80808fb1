// The editor's board on screen: the level painted by the game's own painter in its ring, with what
// only a level maker needs on top (shared/level-picture.js draws the ring, the highlighted cells and
// the exit): one-way passages, the cells where traps spring and the keyboard's cursor; and where on
// the board a point of the canvas falls.
import { facts } from "../shared/game-facts.js";
import { drawLevel } from "../shared/level-picture.js";
import { inside, oneWay, sideNamed, sides, text } from "./editor-board.js";

const largestBoard = 960;  // bigger boards are drawn with smaller cells, so that they fit
const smallestCell = 6;    // below it a side is too small to aim at: the page scales the board instead

// Whole pixels a cell, so that the board and its ring fit `available` pixels across (the page's
// width), times `zoom` (a larger board then scrolls in its frame), never larger than the game's
// cell unzoomed, nor than the largest cell the game paints for the editor.
export function cellSizeFor(level, available = largestBoard, zoom = 1) {
  const cells = Math.max(level.width, level.height) + 2;
  const fit = Math.max(smallestCell, Math.min(facts.cellSize, Math.floor((Math.min(available, largestBoard) - 1) / cells)));
  return Math.min(fit * zoom, facts.editor.largestCell);
}

// Draws the level with cells of `cellSize` pixels, as the game module `game` paints it; `show` holds
// {highlighted: [{x, y}], traps: [{x, y}], hero, monster, ended, cursor}: the cells to highlight and
// frame, where Corvel and the Brugak stand when not on their starts, whether the game has ended, and
// the cell the keyboard works on. Before the game has started the board is blank at its size.
export function drawBoard(canvas, game, level, cellSize, show = {}) {
  const pieces = { hero: (!show.ended && show.hero) || level.hero, monster: show.monster || level.monster };
  const bytes = new TextEncoder().encode(text(level, pieces));
  if (!game || !drawLevel(canvas, game, bytes, cellSize, { ended: show.ended, highlighted: show.highlighted })) {
    canvas.width = (level.width + 2) * cellSize + 1;
    canvas.height = (level.height + 2) * cellSize + 1;
    return;
  }
  const context = canvas.getContext("2d");
  drawOneWayPassages(context, level, cellSize);
  // The cells where Corvel stands when a trap springs: a violet frame inside the cell.
  frameCells(context, show.traps || [], cellSize, "#a0c", 2);
  // The cell the keyboard works on.
  if (show.cursor) frameCells(context, [show.cursor], cellSize, "#06c", 3);
}

const corner = (p, cellSize) => ({ left: (p.x + 1) * cellSize, top: (p.y + 1) * cellSize });

function frameCells(context, cells, cellSize, colour, inset) {
  context.strokeStyle = colour;
  context.lineWidth = 2;
  for (const cell of cells) {
    const { left, top } = corner(cell, cellSize);
    context.strokeRect(left + inset, top + inset, cellSize - 2 * inset + 1, cellSize - 2 * inset + 1);
  }
}

// The closed side of a one-way passage: the game's wall there, drawn orange and thicker.
function drawOneWayPassages(context, level, cellSize) {
  context.fillStyle = "#f70";
  for (let y = 0; y < level.height; ++y) {
    for (let x = 0; x < level.width; ++x) {
      for (const side of sides) {
        if (!oneWay(level, x, y, side)) continue;
        const { left, top } = corner({ x, y }, cellSize);
        const [wx, wy, ww, wh] = wallRect(side, left, top, cellSize);
        context.fillRect(wx - (wh > 1 ? 2 : 0), wy - (ww > 1 ? 2 : 0), ww + (wh > 1 ? 4 : 0), wh + (ww > 1 ? 4 : 0));
      }
    }
  }
}

// The one-pixel line of a cell's side, as the game draws its wall: [x, y, width, height].
function wallRect(side, x, y, cellSize) {
  const across = side.dx === 0;
  const far = side.dx > 0 || side.dy > 0;
  if (across) return [x, far ? y + cellSize : y, cellSize, 1];
  return [far ? x + cellSize : x, y, 1, cellSize];
}

// The cell under a point of the canvas (in its own pixels, cells of `cellSize`), the ring around the
// board included, and the side of that cell the point lies nearest to.
export function hit(cellSize, px, py) {
  const fx = px / cellSize - 1, fy = py / cellSize - 1;
  const x = Math.floor(fx), y = Math.floor(fy);
  const dx = fx - x, dy = fy - y;
  const distances = { up: dy, down: 1 - dy, left: dx, right: 1 - dx };
  const nearest = Object.keys(distances).reduce((a, b) => (distances[b] < distances[a] ? b : a));
  return { x, y, side: sideNamed(nearest) };
}

// The side of the same direction as `side` (across or along the board) nearest to a point: a drag
// along a row of walls keeps to that row's walls, however the pointer wavers.
export function hitAlong(cellSize, px, py, side) {
  const fx = px / cellSize - 1, fy = py / cellSize - 1;
  if (side.dx === 0) return { x: Math.floor(fx), y: Math.round(fy), side: sideNamed("up") };
  return { x: Math.round(fx), y: Math.floor(fy), side: sideNamed("left") };
}

// Whether a cell lies on the board or in the ring around it.
export const inRing = (level, p) => p.x >= -1 && p.y >= -1 && p.x <= level.width && p.y <= level.height;
