// The only door to the game's WebAssembly module (corvel.wasm: web_window.cpp, level_pictures.cpp and
// module_facts.cpp). Each function is headed by the C function it calls and says what it returns;
// bytes and texts reach the module through memory it allocates (module-memory.js), and the records it
// returns are read here as page_contract.h lays them out.
import createCorvel from "./corvel.js";
import * as ModuleMemory from "../shared/module-memory.js";

// A window for a page that only asks the game for pictures or facts: nothing of it is shown.
const noWindow = { showMessage() {}, requestRepaint() {}, close() {} };

// Starts the module. `page` is the page's side of the game's window, which the module calls during
// the calls below: showMessage(text, caption), requestRepaint() and close(). `options` go to
// emscripten's start as they are (the build hands it the WebAssembly's bytes as wasmBinary).
export async function startGameModule(page = noWindow, options = {}) {
  return new GameModule(await createCorvel({ corvelPage: page, ...options }));
}

// struct PageState { int32_t status, turns, heroX, heroY, brugakX, brugakY, exitX, exitY; const char* words; }
// as {status, turns, hero: {x, y}, brugak: {x, y}, exit: {x, y}, words}.
function stateAt(module, address) {
  const word = module.HEAP32;
  const at = address >> 2;
  const cell = (i) => ({ x: word[at + i], y: word[at + i + 1] });
  return { status: word[at], turns: word[at + 1], hero: cell(2), brugak: cell(4), exit: cell(6), words: module.UTF8ToString(word[at + 8] >>> 0) };
}

// struct PagePicture { const uint8_t* pixels; int32_t width, height; } as an ImageData over the
// module's memory, valid until the module's next call; null for a null address.
function pictureAt(module, address) {
  if (!address) return null;
  const at = address >> 2;
  const [pixels, width, height] = [module.HEAP32[at] >>> 0, module.HEAP32[at + 1], module.HEAP32[at + 2]];
  return new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, pixels, width * height * 4), width, height);
}

class GameModule {
  constructor(module) {
    this.module = module;
    // The game as the module last said it: every call that may change it reads it afresh.
    this.state = null;
    this.readState();
  }

  // const PageState* corvel_state(void): the game as it stands; the state above.
  readState() {
    this.state = stateAt(this.module, this.module._corvel_state());
    return this.state;
  }

  // const PageState* corvel_key(int ch): one typed character (a code point), a turn when it is one;
  // the state after it. The module asks the page for the repaint.
  key(ch) {
    this.state = stateAt(this.module, this.module._corvel_key(ch));
    return this.state;
  }

  // const PagePicture* corvel_paint(void): the whole board area painted, as an ImageData valid until
  // the next call. The paint that shows a game's end opens its box.
  paint() {
    return pictureAt(this.module, this.module._corvel_paint());
  }

  // void corvel_menu_exit(void), void corvel_menu_instructions(void): the menu's Exit and
  // Instructions, named by their numbers in the game's facts (facts.commands).
  menuCommand(command, commands) {
    if (command === commands.exit) this.module._corvel_menu_exit();
    if (command === commands.instructions) this.module._corvel_menu_instructions();
  }

  // void corvel_set_site_folder(const char* folder): the address of the folder whose level file
  // New Game plays, which the boxes name.
  setSiteFolder(address) {
    ModuleMemory.withText(this.module, address, (at) => this.module._corvel_set_site_folder(at));
  }

  // int corvel_new_game_with_level_file(const char* data, int length, int present): New Game with the
  // site's level file, `bytes` null when the site has none. True when the game started, false when
  // the level was refused (its box shown), null when the module could not hold the bytes.
  newGameWithLevelFile(bytes) {
    const present = bytes !== null;
    const accepted = ModuleMemory.withBytes(this.module, bytes ?? new Uint8Array(0),
      (at, length) => this.module._corvel_new_game_with_level_file(at, length, present ? 1 : 0));
    this.readState();
    return accepted === null ? null : Boolean(accepted);
  }

  // int corvel_new_game_from_text(const char* data, int length, const char* name, int from_link): a
  // level from a file or (fromLink) a link, refused in the words of where it came from. As above.
  newGameFromText(bytes, name, fromLink) {
    const accepted = ModuleMemory.withBytes(this.module, bytes, (at, length) =>
      ModuleMemory.withText(this.module, name, (nameAt) => this.module._corvel_new_game_from_text(at, length, nameAt, fromLink ? 1 : 0)));
    this.readState();
    return accepted === null ? null : Boolean(accepted);
  }

  // void corvel_site_unreachable(const char* why): the box that says the site could not be reached.
  siteUnreachable(why) {
    ModuleMemory.withText(this.module, why, (at) => this.module._corvel_site_unreachable(at));
  }

  // void corvel_played_kept_copy(void): the box that says New Game plays the copy kept from the last visit.
  playedKeptCopy() {
    this.module._corvel_played_kept_copy();
  }

  // void corvel_refuse_level(const char* name, const char* fault, int from_link): the box that
  // refuses a level the page could not even read, as the game refuses one.
  refuseLevel(name, fault, fromLink) {
    ModuleMemory.withTexts(this.module, [name, fault], (nameAt, faultAt) => this.module._corvel_refuse_level(nameAt, faultAt, fromLink ? 1 : 0));
  }

  // const LevelPicture* corvel_paint_level(const char* data, int length, int cell_size, int ended): a
  // level file's board in a white ring of one cell, with cells of `cellSize` pixels, Corvel gone when
  // `ended`: {image: an ImageData valid until the next call, exit: {x, y}}; null when the module
  // refuses the level, its size or the cell (facts.editor), or cannot hold the bytes.
  // struct LevelPicture { PagePicture picture; int32_t exitX, exitY; }
  paintLevel(bytes, cellSize, ended = false) {
    return ModuleMemory.withBytes(this.module, bytes, (at, length) => {
      const address = this.module._corvel_paint_level(at, length, cellSize, ended ? 1 : 0);
      if (!address) return null;
      const word = this.module.HEAP32;
      return { image: pictureAt(this.module, address), exit: { x: word[(address >> 2) + 3], y: word[(address >> 2) + 4] } };
    });
  }

  // const char* corvel_facts(void): what the module knows that pages need (module_facts.cpp), which
  // the build asks once and writes into the site (ask_game_module.mjs).
  facts() {
    return JSON.parse(this.module.UTF8ToString(this.module._corvel_facts()));
  }
}
