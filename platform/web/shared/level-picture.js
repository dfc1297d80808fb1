// A level's picture for level makers and players (the editor's board, the levels page's starts): the
// board as the game paints it (game-module.js), inside a ring of one cell where the exit may lie, and
// the marks the game's own window never draws. The ring's colour and the cells a page highlights go
// under the game's picture, which is multiplied onto them: its white lets them show, its walls and
// pieces cover them. The exit's green square goes on top, and a page may add its own marks after.

const ringColour = "#eef1f5";
const exitColour = "#3c3";

// The game's picture is copied here before it is drawn onto a page's canvas: drawing, unlike
// copying pixels, blends.
let scratch = null;

// Draws the level (a level file's bytes) on `canvas`, sized to the picture, with cells of `cellSize`
// pixels; `ended` hides Corvel, and `highlighted` cells ([{x, y}]) are filled with `highlight` under
// the board. Returns the picture's exit {x, y}, or null when the game refuses to paint the level.
export function drawLevel(canvas, game, bytes, cellSize, { ended = false, highlighted = [], highlight = "#ffe680" } = {}) {
  const painted = game.paintLevel(bytes, cellSize, ended);
  if (!painted) return null;
  const { image, exit } = painted;
  canvas.width = image.width;
  canvas.height = image.height;
  const columns = (image.width - 1) / cellSize - 2;
  const rows = (image.height - 1) / cellSize - 2;
  const context = canvas.getContext("2d");
  context.fillStyle = ringColour;
  context.fillRect(0, 0, image.width, image.height);
  context.fillStyle = "#fff";
  context.fillRect(cellSize, cellSize, columns * cellSize + 1, rows * cellSize + 1);
  context.fillStyle = highlight;
  for (const { x, y } of highlighted) context.fillRect((x + 1) * cellSize + 1, (y + 1) * cellSize + 1, cellSize - 1, cellSize - 1);
  if (!scratch || scratch.width < image.width || scratch.height < image.height) scratch = new OffscreenCanvas(image.width, image.height);
  scratch.getContext("2d").putImageData(image, 0, 0);
  context.globalCompositeOperation = "multiply";
  context.drawImage(scratch, 0, 0, image.width, image.height, 0, 0, image.width, image.height);
  context.globalCompositeOperation = "source-over";
  if (exit.x >= -1 && exit.y >= -1 && exit.x <= columns && exit.y <= rows) drawExitMark(context, (exit.x + 1) * cellSize, (exit.y + 1) * cellSize, cellSize);
  return exit;
}

// Marks the cell of `cell` pixels whose top-left corner is at (left, top) as the exit.
function drawExitMark(context, left, top, cell) {
  context.fillStyle = exitColour;
  context.fillRect(left + cell / 4, top + cell / 4, cell / 2 + 1, cell / 2 + 1);
}
