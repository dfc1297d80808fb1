// The level editor's state, which every piece of its page shares: the level being edited and where it
// came from, the latest analysis of it, the step of the win shown, the keyboard's cursor, the cell
// size the board is drawn with, and the game module that paints it.
import { facts } from "../shared/game-facts.js";
import { cellSizeFor } from "./board-picture.js";
import { newLevel } from "./editor-board.js";

const level = newLevel(6, 7);

export const editor = {
  level,
  // The editor starts on the site's level file, by its name.
  name: facts.levelFile,
  // The bytes of the file the level came from, until its first change: the check then speaks
  // about that file's own lines. After a change the level is its text as saving writes it.
  fileBytes: null,
  analysis: null,  // the latest answer of the worker about the level
  solutionStep: null,  // the key shown on the board while stepping through the win
  cursor: { x: 0, y: 0 },  // the cell the keyboard works on
  cellSize: cellSizeFor(level),  // the board's cell, in pixels, as last drawn
  generation: 0,  // counts the questions about the level: only the latest one's answer is shown
  game: null,  // the game module, once started: its painter draws the board
};
