// The site's level file, which New Game plays unless a level of the player's own is in play, fetched
// afresh so that a replaced file counts at the next New Game, and read as it comes up to the bound a
// dropped file has.
import { facts } from "../shared/game-facts.js";
import * as LevelFile from "../shared/level-file.js";

export const siteLevelFile = facts.levelFile;

// {response, bytes}, or {response, fault} for a file too large.
export async function fetchSiteLevel(options = { cache: "no-store" }) {
  const response = await fetch(siteLevelFile, options);
  return { response, ...(response.ok ? await LevelFile.readResponse(response) : { bytes: new Uint8Array(0) }) };
}

// The first, as the page starts, while the game loads: the page's own preload of the file answers
// it at once, being fetched as the browser fetches any file. So it may have come from the browser's
// cache, older than the site's file (nothing of it crossed the network): then it is fetched afresh.
export async function fetchFirstSiteLevel() {
  const preloaded = await fetchSiteLevel({});
  const timing = performance.getEntriesByName(new URL(siteLevelFile, location.href).href).at(-1);
  return timing?.transferSize > 0 ? preloaded : fetchSiteLevel();
}
