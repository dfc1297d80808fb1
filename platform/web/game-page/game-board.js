// The game page's board: the picture the game painted, copied to the canvas when the game asks, at
// the largest whole scale at which it, the menu bar and the controls fit the screen; and the board in
// words for screen readers. Every paint answers a change: the game asks, and the board is painted
// once before the next task.
const board = { canvas: null, context: null, words: null, game: null, repaintPending: false, ended: false, painted: false };

// The board's canvas and the paragraph that says it in words.
export function showBoard(canvas, words) {
  Object.assign(board, { canvas, context: canvas.getContext("2d"), words });
  window.addEventListener("resize", fitToScreen);
  fitToScreen();
}

// The game (game-module.js), once it has started: its pictures are painted from now on.
export function attachGame(game) {
  board.game = game;
}

export function requestRepaint() {
  if (board.repaintPending) return;
  board.repaintPending = true;
  queueMicrotask(paint);
}

// The game's picture, unless one has been painted already.
export function paintUnlessPainted() {
  if (!board.painted) paint();
}

export function endBoard() {
  board.ended = true;
}

export const focusBoard = () => board.canvas.focus({ preventScroll: true });

function paint() {
  board.repaintPending = false;
  const { game, canvas } = board;
  if (board.ended || !game) return;
  const picture = game.paint();
  if (canvas.width !== picture.width || canvas.height !== picture.height) {
    canvas.width = picture.width;
    canvas.height = picture.height;
    fitToScreen();
  }
  board.context.putImageData(picture, 0, 0);
  board.painted = true;
  performance.mark("corvel-paint");
  const { words } = game.state;
  if (board.words.textContent !== words) board.words.textContent = words;
}

// One board pixel is always a whole number of screen pixels, never a blur between them.
function fitToScreen() {
  const { canvas } = board;
  const ratio = window.devicePixelRatio || 1;
  const gameWindow = document.getElementById("game");
  if (!gameWindow) return;
  const around = gameWindow.getBoundingClientRect();
  const frame = getComputedStyle(gameWindow);
  const body = getComputedStyle(document.body);
  const sum = (style, ...sides) => sides.reduce((total, side) => total + (parseFloat(style[side]) || 0), 0);
  // The board may take the window's whole width, and the height the rest of the window leaves.
  const spareWidth = innerWidth - sum(body, "marginLeft", "marginRight") - sum(frame, "borderLeftWidth", "borderRightWidth");
  const spareHeight = innerHeight - (around.top + scrollY) - sum(body, "marginBottom") - (around.height - canvas.getBoundingClientRect().height);
  // Whole screen pixels a board pixel at each step of the scale (2 on a screen of ratio 2).
  const step = Math.max(1, Math.floor(ratio));
  const scale = Math.max(1, Math.floor(Math.min((spareWidth * ratio) / (canvas.width * step), (spareHeight * ratio) / (canvas.height * step))));
  canvas.style.width = (canvas.width * scale * step) / ratio + "px";
  canvas.style.height = (canvas.height * scale * step) / ratio + "px";
}
