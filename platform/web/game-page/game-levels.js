// Which level the game page plays and where it came from: the site's level file, a local file, a
// link, the pack or the day. Levels are taken in the order they were asked for; the address always
// names the level in play.
import { isKeptCopy } from "../offline/offline.js";
import * as LevelFile from "../shared/level-file.js";
import * as LevelLink from "../shared/level-link.js";
import * as LevelName from "../shared/level-name.js";
import { levelPack } from "./later.js";
import { fetchFirstSiteLevel, fetchSiteLevel, siteLevelFile } from "./site-level.js";

const tooLarge = "is too large to open here";

// The level being played, as {name, bytes, fromSite, fragment, about}; New Game plays it again when
// it came from a file, a link, the pack or the day (fromSite false), and fetches the site's level
// file afresh when it came from the site. `fragment` is the address that names it, when it is not
// its own link; `about` what the page says of it outside the window (play-info.js).
const levels = {
  game: null,  // the game module, once started
  board: null,  // the canvas: busy while a level is on its way, for screen readers and the tests
  started: null,  // hears of every game started, and may give a promise of its showing
  analysis: null,  // gives the analysis client, which makes the day's level
  level: { name: siteLevelFile, bytes: null, fromSite: true, fragment: "", about: null },
  work: Promise.resolve(),
  pending: 0,
  shown: null,
  // The address, read once when the page starts: the first site level is on its way while the game
  // loads, unless the address names a level of its own.
  firstAddress: { hash: location.hash, linked: LevelLink.parse(location.hash) },
  earlySiteLevel: null,
};
if (!levels.firstAddress.linked) {
  levels.earlySiteLevel = fetchFirstSiteLevel();
  levels.earlySiteLevel.catch(() => {});
}

export const currentLevel = () => levels.level;

// Whether the page opens on the site's level, fetched while the game loads (and by its end usually
// there, being a few bytes beside the game's many).
export const opensOnSiteLevel = () => !levels.firstAddress.linked;

// `board` is the canvas; `started(about)` hears of every game started; `analysis()` gives the
// analysis client. Set as the page starts, before the game has.
export function prepareLevels(board, { started, analysis }) {
  Object.assign(levels, { board, started, analysis });
}

// The game, once it has started; the level the page's address named when it opened comes next.
export function startLevels(game) {
  levels.game = game;
  return playAddressed(levels.firstAddress);
}

// New Game: the site's level file afresh, or the level in play again when it came from elsewhere.
export function newGame() {
  return queue(() => {
    const { level } = levels;
    return level.fromSite ? playSiteLevel() : playLevelText(level.name, level.bytes, level);
  });
}

export function playFile(file) {
  const name = LevelName.inert(file.name, "the file");
  return queue(async () => {
    let bytes;
    try {
      bytes = await LevelFile.read(file);
    } catch (error) {
      return refuse(name, error.message);
    }
    playLevelText(name, bytes, { about: { kind: "named", name } });
  });
}

// The level the page's address asks for, or the site's when it names none, or when it names one
// that is refused before any game has started.
export function playAddressed({ hash, linked } = { hash: location.hash, linked: LevelLink.parse(location.hash) }) {
  return queue(async () => {
    if (!linked) return playSiteLevel();
    const accepted = await playLinked(hash, linked);
    if (!accepted && !levels.level.bytes) return playSiteLevel();
  });
}

// `link` when a link asked for the level: the box then tells the player to check the link, since
// there is no file of theirs to mend.
const refuse = (name, fault, link = false) => levels.game.refuseLevel(name, fault, link);

// The level is settled once the page shows what it says of it.
function begin(level) {
  levels.level = level;
  levels.shown = levels.started(level.about);
}

// A fault of the game itself while it takes a level is told as a sentence about the level.
function queue(work) {
  ++levels.pending;
  levels.board.setAttribute("aria-busy", "true");
  levels.work = levels.work
    .then(work)
    .then(() => levels.shown)
    .catch(() => refuse(levels.level.name, "could not be opened: the page ran out of memory"))
    .catch(() => {})
    .finally(() => --levels.pending || levels.board.setAttribute("aria-busy", "false"));
  return levels.work;
}

async function playSiteLevel() {
  const { game } = levels;
  let response, bytes, fault;
  try {
    ({ response, bytes, fault } = await (levels.earlySiteLevel || fetchSiteLevel()));
  } catch (error) {
    return game.siteUnreachable(error.message);
  } finally {
    levels.earlySiteLevel = null;
  }
  if (!response.ok && response.status !== 404) {
    return refuse(siteLevelFile, "cannot be fetched from the site: " + response.status + " " + response.statusText);
  }
  if (fault) return refuse(siteLevelFile, fault);
  const accepted = game.newGameWithLevelFile(response.ok ? bytes : null);
  if (accepted === null) return refuse(siteLevelFile, tooLarge);
  if (accepted) {
    // A New Game the network could not serve plays the copy kept from the last visit, and says so.
    if (levels.level.bytes && isKeptCopy(response)) game.playedKeptCopy();
    begin({ name: siteLevelFile, bytes, fromSite: true, fragment: "", about: null });
  }
  showLevelInAddress();
}

// The site's level has no fragment, another its link; a level too large for a link gets none,
// not an older one. A refused link leaves the address too, so that reloading plays what is on
// the board (and a huge address does not stay behind).
function showLevelInAddress() {
  const { level } = levels;
  const fragment = level.fromSite ? "" : level.fragment ?? LevelLink.fragment(level.name, level.bytes) ?? "";
  history.replaceState(null, "", location.pathname + location.search + fragment);
}

// A level from a local file or (`link`) a link, named inertly; refused, it is explained and the game
// goes on. `fragment` is its address when the page has one already (null: its link, made when
// needed). True when the level was accepted.
function playLevelText(name, bytes, { fragment = null, about = null, link = false } = {}) {
  const accepted = levels.game.newGameFromText(bytes, name, link);
  if (accepted === null) refuse(name, tooLarge, link);
  if (accepted) begin({ name, bytes, fromSite: false, fragment, about });
  showLevelInAddress();
  return Boolean(accepted);
}

// A link the page could not read: refused, and the address left as the level in play has it.
function refuseLinked(name, fault) {
  refuse(name, fault, true);
  showLevelInAddress();
  return false;
}

// Level `number` of the site's pack, byte for byte as the site has it.
async function playPackLevel(number) {
  let found;
  try {
    found = await levelPack.use((pack) => pack.level(number));
  } catch (error) {
    refuse(`Level ${number} of the pack`, error.message, true);
    return false;
  }
  const about = { kind: "pack", number, count: found.count, entry: found.entry };
  return playLevelText(found.entry.file, found.bytes, { fragment: `#pack=${number}`, about, link: true });
}

// The day's level, made by the analysis from the date as corvel-level generate makes it.
async function playDailyLevel(date) {
  const daily = await (await levels.analysis()).daily(date);
  if (daily.stale) return false;
  if (daily.error) {
    refuse(`The daily level of ${date}`, daily.error, true);
    return false;
  }
  const about = { kind: "daily", date, par: daily.shortestWin, command: daily.command, size: daily.size };
  return playLevelText(`daily-${date}.dat`, new TextEncoder().encode(daily.text), { fragment: `#daily=${date}`, about, link: true });
}

// True when the level the address names was accepted. A level the link carries is decoded once, by
// the parse, and its address kept as the link wrote it.
function playLinked(hash, linked) {
  if (linked.fault) return refuseLinked(linked.kind === "level" ? linked.name : "the link", linked.fault);
  if (linked.kind === "pack") return playPackLevel(linked.number);
  if (linked.kind === "daily") return playDailyLevel(linked.date);
  const fragment = LevelLink.fragmentOfLink(hash, linked) ?? "";
  return playLevelText(linked.name, linked.bytes, { fragment, about: { kind: "named", name: linked.name }, link: true });
}
