// The editor opens a link to a level of the site's pack, or to a day's level, as that very level,
// named as the game page names it, as it opens a link that carries a level's bytes.
import * as LevelLink from "../shared/level-link.js";
import * as LevelPack from "../shared/level-pack.js";

// What the worker's faults mean for the day's level, in the player's words.
const dailyFault = "could not be made: the level maker stopped";

// The level that `linked` (LevelLink.parse's pack or daily) names: {name, bytes}, or {name, fault}
// when there is none; null when a newer question to the worker superseded it. `ask` asks the
// analysis worker, which makes the day's level as corvel-level generate does.
export async function siteLevel(linked, ask) {
  if (linked.fault) return { name: "the link", fault: linked.fault };
  if (linked.kind === "pack") {
    try {
      const found = await LevelPack.level(linked.number);
      return { name: found.entry.file, bytes: found.bytes };
    } catch (error) {
      return { name: `Level ${linked.number} of the pack`, fault: error.message };
    }
  }
  const answer = await ask({ kind: "daily", date: linked.date });
  if (!answer) return null;
  const name = `The daily level of ${linked.date}`;
  if (answer.fault) return { name, fault: dailyFault };
  if (answer.result.error) return { name, fault: answer.result.error };
  return { name: LevelLink.dailyLevelName(linked.date), bytes: new TextEncoder().encode(answer.result.text) };
}
