// One level of the gallery as its list shows it: a link to play it with a picture of its start
// painted by the game, its title, author and figures, and the player's own mark from this browser.
import { facts } from "../shared/game-facts.js";
import { galleryLevelAddress } from "../shared/level-link.js";
import { startPicture } from "../shared/level-picture.js";
import * as Progress from "../shared/progress.js";

const plural = (count, word) => `${count} ${word}${count === 1 ? "" : "s"}`;

// The figures of a level the API gave, in words.
export function figures(level) {
  const depth = level.lookahead === null || level.lookahead === undefined ? "lookahead not measured" : `lookahead ${level.lookahead}`;
  return [
    `${level.width} × ${level.height}`,
    `par ${level.par}`,
    level.traps === null || level.traps === undefined ? null : plural(level.traps, "trap"),
    depth,
  ].filter(Boolean).join(" · ");
}

export function standing(level) {
  return [
    `${plural(level.plays, "play")}, ${plural(level.wins, "win")}`,
    `${plural(level.likes, "like")}, ${plural(level.dislikes, "dislike")}`,
    `rating ${Math.round(level.rating)}`,
  ].join(" · ");
}

const picture = (game, level, bytes) => bytes && startPicture(game, bytes, facts.cellSize, `The start of ${level.title}`);

const span = (className, text) => Object.assign(document.createElement("span"), { className, textContent: text });

// The list item of `level` (the API's), whose file's bytes are `bytes` (null when they could not be
// read) and whose mark this browser keeps is `won`.
export function levelItem(game, level, bytes, won) {
  const li = document.createElement("li");
  const link = document.createElement("a");
  link.href = galleryLevelAddress(level.id);
  link.className = "level";
  const shown = picture(game, level, bytes);
  if (shown) link.append(shown);
  const words = document.createElement("span");
  words.className = "words";
  const title = document.createElement("strong");
  title.textContent = level.title;
  const record = span("mark", Progress.markText(won, level.par));
  if (bytes) record.dataset.level = Progress.levelKey(bytes);
  words.append(title, span("author", `by ${level.authorName}`), span("figures", figures(level)), span("standing", standing(level)), record);
  link.append(words);
  li.append(link);
  return li;
}
