// What the page marks around the board, never in the window's picture: the exit, in the levels
// page's green, on the side of the board where it lies; and, when the player asks, the Brugak's two
// steps of the last turn, so that "horizontal before vertical" is seen step by step.
import { facts } from "../shared/game-facts.js";
import { exitColour } from "../shared/level-picture.js";

const stepColours = ["#e07000", "#7a3cc8"];  // its first step, then its second
const exitThickness = 6;  // CSS pixels of the exit's mark beside the board's edge

const marks = { canvas: null, exit: null, steps: null, option: null, game: null };

// `canvas` is the board, `exit` the exit's mark, `steps` the canvas over the board for the
// Brugak's steps and `option` the checkbox that shows them.
export function prepareMarks({ canvas, exit, steps, option }) {
  Object.assign(marks, { canvas, exit, steps, option });
  option.checked = false;
  option.addEventListener("change", showMarks);
}

export function attachGame(game) {
  marks.game = game;
}

// After every paint of the board and every change of its size on screen.
export function showMarks() {
  const { game, canvas } = marks;
  if (!game || !canvas.isConnected || !canvas.width) return;
  const scale = canvas.getBoundingClientRect().width / canvas.width;  // CSS pixels a board pixel
  placeExit(game.state, scale);
  drawSteps(game, scale);
}

// Where the exit's mark goes, in CSS pixels from the board's top-left corner, or null when the exit
// lies nowhere beside or on the board; `cell` and `wall` are a cell's and a wall's width on screen.
function exitMarkBox({ size, exit }, cell, wall, thickness) {
  const along = (at) => ({ from: at * cell, length: cell + wall });
  const across = (at, count) => (at < 0 ? -thickness : count * cell + wall);
  const within = (at, count) => at >= 0 && at < count;
  if (within(exit.y, size.y) && (exit.x === -1 || exit.x === size.x)) {
    const { from, length } = along(exit.y);
    return { left: across(exit.x, size.x), top: from, width: thickness, height: length, side: exit.x < 0 ? "left" : "right" };
  }
  if (within(exit.x, size.x) && (exit.y === -1 || exit.y === size.y)) {
    const { from, length } = along(exit.x);
    return { left: from, top: across(exit.y, size.y), width: length, height: thickness, side: exit.y < 0 ? "top" : "bottom" };
  }
  if (within(exit.x, size.x) && within(exit.y, size.y)) return { left: exit.x * cell, top: exit.y * cell, width: cell + wall, height: cell + wall, side: "on" };
  return null;
}

function placeExit(state, scale) {
  const cell = facts.cellSize * scale;
  const box = exitMarkBox(state, cell, scale, exitThickness);
  const { exit, canvas } = marks;
  const shown = box && box.left <= canvas.clientWidth && box.top <= canvas.clientHeight;
  exit.hidden = !shown;
  if (!shown) return;
  Object.assign(exit.style, { left: `${box.left}px`, top: `${box.top}px`, width: `${box.width}px`, height: `${box.height}px` });
  exit.style.background = box.side === "on" ? "none" : exitColour;
  exit.style.outline = box.side === "on" ? `2px solid ${exitColour}` : "none";
  exit.dataset.side = box.side;
}

// The Brugak's steps as arrows from the middle of each cell to the next, over the board at the
// screen's own resolution.
function drawSteps(game, scale) {
  const { steps, option, canvas } = marks;
  steps.hidden = !option.checked;
  if (!option.checked) return;
  const ratio = window.devicePixelRatio || 1;
  const { width, height } = canvas.getBoundingClientRect();
  Object.assign(steps.style, { width: `${width}px`, height: `${height}px` });
  steps.width = Math.round(width * ratio);
  steps.height = Math.round(height * ratio);
  const context = steps.getContext("2d");
  context.clearRect(0, 0, steps.width, steps.height);
  const cell = facts.cellSize * scale * ratio;
  const middle = ({ x, y }) => [(x + 0.5) * cell, (y + 0.5) * cell];
  const [from, first, second] = game.brugakSteps();
  [[from, first], [first, second]].forEach(([a, b], i) => {
    if (a.x !== b.x || a.y !== b.y) arrow(context, middle(a), middle(b), stepColours[i], cell);
  });
}

function arrow(context, [x0, y0], [x1, y1], colour, cell) {
  const head = cell / 5;
  const angle = Math.atan2(y1 - y0, x1 - x0);
  context.strokeStyle = context.fillStyle = colour;
  context.lineWidth = Math.max(2, cell / 12);
  context.beginPath();
  context.moveTo(x0, y0);
  context.lineTo(x1 - Math.cos(angle) * head, y1 - Math.sin(angle) * head);
  context.stroke();
  context.beginPath();
  context.moveTo(x1, y1);
  context.lineTo(x1 - head * Math.cos(angle - 0.5), y1 - head * Math.sin(angle - 0.5));
  context.lineTo(x1 - head * Math.cos(angle + 0.5), y1 - head * Math.sin(angle + 0.5));
  context.closePath();
  context.fill();
}
