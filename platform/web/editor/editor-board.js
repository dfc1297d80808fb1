// The level being edited, as data: its size, its cells' codes, the starts of Corvel and the Brugak
// and the exit, which may lie in the ring of one cell around the board; the changes the tools make to
// it, which keep walls agreeing on both sides; and the level file it saves as. The cells' bits and
// the largest board are the game's (game-facts.js).
import { facts } from "../shared/game-facts.js";

// The largest board the editor takes, across and down (corvel-level takes larger ones).
export const maxSide = facts.editor.largestSide;

// The four sides of a cell, as the game's moves go: the move's key and name, the bit of a cell's code
// that opens the side, the bit of the neighbour's code for the side that faces back, and the step to
// that neighbour.
export const sides = facts.moves.map(({ key, name, open, facing, dx, dy }) => ({ key, name, bit: open, facing, dx, dy }));
export const sideNamed = (name) => sides.find((side) => side.name === name);
export const sideOfKey = (key) => sides.find((side) => side.key === key);
const allOpen = sides.reduce((bits, side) => bits | side.bit, 0);

// Codes outside 1..15 are four walls, as the game reads them.
const openings = (code) => (code >= 1 && code <= allOpen ? code : 0);
export const inside = (level, x, y) => x >= 0 && y >= 0 && x < level.width && y < level.height;
const codeAt = (level, x, y) => level.cells[y * level.width + x];

// Whether the side of a cell on the board opens onto a neighbour on the board that is closed back.
export function oneWay(level, x, y, side) {
  const nx = x + side.dx, ny = y + side.dy;
  return (openings(codeAt(level, x, y)) & side.bit) !== 0 && inside(level, nx, ny) && !(openings(codeAt(level, nx, ny)) & side.facing);
}

// The wall between a cell and its neighbour: {here, there} when at least one is on the board.
function wallAt(level, x, y, side) {
  const nx = x + side.dx, ny = y + side.dy;
  const here = inside(level, x, y), there = inside(level, nx, ny);
  return here || there ? { x, y, nx, ny, side, here, there } : null;
}

// Whether a wall is open: both ways between two cells, or either way on the board's edge.
function wallOpen(level, wall) {
  const openHere = wall.here && (openings(codeAt(level, wall.x, wall.y)) & wall.side.bit) !== 0;
  const openThere = wall.there && (openings(codeAt(level, wall.nx, wall.ny)) & wall.side.facing) !== 0;
  return wall.here && wall.there ? openHere && openThere : openHere || openThere;
}

// Opens or closes a wall on both sides together, so that walls always agree; false when it
// already was so (or when neither cell is on the board).
export function setSide(level, x, y, side, open) {
  const wall = wallAt(level, x, y, side);
  if (!wall) return false;
  const set = (cx, cy, bit) => {
    const i = cy * level.width + cx;
    const code = openings(level.cells[i]);
    const changed = open ? code | bit : code & ~bit;
    if (changed === level.cells[i]) return false;
    level.cells[i] = changed;
    return true;
  };
  const changedHere = wall.here && set(x, y, side.bit);
  const changedThere = wall.there && set(wall.nx, wall.ny, side.facing);
  return changedHere || changedThere;
}

// Whether the wall between a cell and its neighbour is open (null when neither is on the board).
export function sideOpen(level, x, y, side) {
  const wall = wallAt(level, x, y, side);
  return wall && wallOpen(level, wall);
}

// Opens or closes the wall between a cell and its neighbour. A side open on one side only (a
// one-way passage) becomes open on both. Returns false when neither cell is on the board.
export function toggleSide(level, x, y, side) {
  const open = sideOpen(level, x, y, side);
  return open !== null && setSide(level, x, y, side, !open);
}

// The board cell and its side that open onto a cell of the ring, or null (a corner, the board).
function gapTo(level, p) {
  if (inside(level, p.x, p.y)) return null;
  const side = sides.find((s) => inside(level, p.x - s.dx, p.y - s.dy));
  return side ? { x: p.x - side.dx, y: p.y - side.dy, side } : null;
}

// Moves the exit: the gap beside the old exit is closed and the one beside the new exit opened.
export function moveExit(level, to) {
  if (to.x === level.exit.x && to.y === level.exit.y) return false;
  const left = gapTo(level, level.exit), taken = gapTo(level, to);
  if (left) setSide(level, left.x, left.y, left.side, false);
  if (taken) setSide(level, taken.x, taken.y, taken.side, true);
  level.exit = { x: to.x, y: to.y };
  return true;
}

// A new level that can be won as it stands: every cell open to its neighbours, Corvel in the
// top-left corner with the exit just beside him, behind the outer wall's one gap, and the Brugak
// in the far corner (on a 1 by 1 board, on Corvel's cell: the only one there is).
export function newLevel(width, height) {
  const level = { width, height, hero: { x: 0, y: 0 }, monster: { x: width - 1, y: height - 1 }, exit: { x: -1, y: 0 }, cells: [] };
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x)
      level.cells.push(sides.reduce((code, side) => (inside(level, x + side.dx, y + side.dy) ? code | side.bit : code), 0));
  level.cells[0] |= sideNamed("left").bit;
  return level;
}

// The level at a new size, keeping the cells, starts and exit that fit. New cells are open to
// their new neighbours where those are open back; a kept cell's side that led to a cell now gone
// is closed, unless the exit lies there; so no one-way passage appears.
export function resized(level, width, height) {
  const fresh = newLevel(width, height);
  const clampTo = (p, ring) => ({ x: Math.min(Math.max(p.x, -ring), width - 1 + ring), y: Math.min(Math.max(p.y, -ring), height - 1 + ring) });
  fresh.hero = clampTo(level.hero, 0);
  fresh.monster = clampTo(level.monster, 0);
  fresh.exit = clampTo(level.exit, 1);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const kept = inside(level, x, y);
      let code = kept ? codeAt(level, x, y) : fresh.cells[y * width + x];
      for (const side of sides) {
        const nx = x + side.dx, ny = y + side.dy;
        const toExit = nx === fresh.exit.x && ny === fresh.exit.y;
        if (kept && !inside(fresh, nx, ny) && inside(level, nx, ny) && !toExit) code = openings(code) & ~side.bit;
        if (!kept && inside(level, nx, ny) && !(openings(codeAt(level, nx, ny)) & side.facing)) code &= ~side.bit;
        if (!kept && !inside(fresh, nx, ny)) code = toExit ? code | side.bit : code & ~side.bit;
      }
      fresh.cells[y * width + x] = code;
    }
  return fresh;
}

// The level in the game's file format: four header lines, then one cell code a line, LF endings.
// `pieces` moves Corvel and the Brugak off their starts ({hero, monster}), as a step of a win shows them.
export function text(level, pieces = level) {
  const pair = (p) => `${p.x} ${p.y}\n`;
  return `${level.width} ${level.height}\n` + pair(pieces.hero) + pair(pieces.monster) + pair(level.exit) +
    level.cells.map((code) => `${code}\n`).join("");
}

// A level as the analysis reads it (show --json: size, heroStart, monsterStart, exit, cells).
export const fromLevelJson = (read) => ({
  width: read.size[0], height: read.size[1], cells: [...read.cells],
  hero: { x: read.heroStart[0], y: read.heroStart[1] },
  monster: { x: read.monsterStart[0], y: read.monsterStart[1] },
  exit: { x: read.exit[0], y: read.exit[1] },
});
