// Asks the game module, as the site is built, what it knows that the pages need (module_facts.cpp),
// and writes the answer where they read it, so that no page, script or test writes those facts
// again: game-facts.js for the pages' scripts, game-facts.json for the tests, and the pieces of the
// pages' HTML made from it (the menu bar, the keys in words) as CMake variables for their templates.
// node ask_game_module.mjs MODULES FACTS_JS FACTS_JSON FRAGMENTS_CMAKE
//   MODULES: the staged modules, with game-module/corvel.js and corvel.wasm beside the door.
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [modules, factsScript, factsJson, fragments] = process.argv.slice(2);
const { startGameModule } = await import(pathToFileURL(path.join(modules, "game-module", "game-module.js")));
// Nothing is shown while the module only answers: it gets no window.
const game = await startGameModule(undefined, { wasmBinary: fs.readFileSync(path.join(modules, "game-module", "corvel.wasm")) });
const facts = game.facts();

const escaped = (text) => String(text).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);

// The menu bar's menus, as the page's menu bar script works them (menu-bar.js): a title a menu, the
// first one in the tab order, and its items in sections with a separator between them.
function menuBar() {
  return facts.menu.map((menu, i) => {
    const id = `menu-${menu.label.toLowerCase()}`;
    const items = menu.sections.map((section) => section.map((item) =>
      `        <li role="none"><button type="button" role="menuitem" tabindex="-1" data-command="${escaped(item.action)}">${escaped(item.label)}</button></li>`).join("\n"))
      .join(`\n        <li role="separator" class="separator"></li>\n`);
    return [
      `    <li role="none">`,
      `      <button type="button" id="${id}" role="menuitem" aria-haspopup="menu" aria-expanded="false" aria-controls="${id}-items" tabindex="${i === 0 ? 0 : -1}">${escaped(menu.label)}</button>`,
      `      <ul id="${id}-items" class="menu" role="menu" aria-labelledby="${id}" hidden>`,
      items,
      `      </ul>`,
      `    </li>`,
    ].join("\n");
  }).join("\n");
}

const pieces = {
  CORVEL_MENU_BAR: menuBar(),
  CORVEL_WINDOW_TITLE: escaped(facts.windowTitle),
  // "w up, s down, a left, d right", "w a s d" and "f", as the pages name the keys.
  CORVEL_MOVE_KEYS_NAMED: escaped(facts.moves.map((move) => `${move.key} ${move.name}`).join(", ")),
  CORVEL_MOVE_KEYS: escaped(facts.moves.map((move) => move.key).join(" ")),
  CORVEL_WAIT_KEY: escaped(facts.waitKey),
};
// Bracket arguments take the HTML as it is; the longest run of "=" in it decides their level.
const bracketed = (text) => {
  const level = "=".repeat(Math.max(0, ...[...text.matchAll(/=+/g)].map((m) => m[0].length)) + 1);
  return `[${level}[${text}]${level}]`;
};

const json = JSON.stringify(facts, null, 2);
fs.writeFileSync(factsJson, json + "\n");
fs.writeFileSync(factsScript, `// What the game module knows that the pages need, as it said when the site was built (ask_game_module.mjs).\nexport const facts = Object.freeze(${json});\n`);
fs.writeFileSync(fragments, Object.entries(pieces).map(([name, text]) => `set(${name} ${bracketed(text)})\n`).join(""));
