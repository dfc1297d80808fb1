// The only door to the level analysis's WebAssembly module (corvel-analysis.wasm: level_analysis.cpp),
// opened in the analysis worker. Each function is headed by the C function it calls and answers with
// the JSON the module writes, as corvel-level prints it, parsed; or null when the module cannot
// allocate the memory its bytes and texts pass through (module-memory.js).
import createCorvelAnalysis from "./corvel-analysis.js";
import * as ModuleMemory from "../shared/module-memory.js";

// Starts the module from one the page compiled, so that a fresh worker is ready in a few
// milliseconds. onGenerateProgress(text) hears generate's progress lines; the runtime's own messages
// go nowhere, since a fault is told to the player as a fault of the level.
export async function startAnalysisModule(compiled, onGenerateProgress) {
  const module = await createCorvelAnalysis({
    instantiateWasm(imports, ready) {
      WebAssembly.instantiate(compiled, imports).then((instance) => ready(instance, compiled));
      return {};
    },
    onGenerateProgress,
    print() {},
    printErr() {},
  });
  return new AnalysisModule(module);
}

class AnalysisModule {
  constructor(module) {
    this.module = module;
  }

  // The module's memory, in bytes: it grows for a large search and is never given back.
  memoryBytes() {
    return this.module.HEAPU8.byteLength;
  }

  answerAt(address) {
    return JSON.parse(this.module.UTF8ToString(address));
  }

  // Calls `ask(dataAt, length, nameAt)` with a level file's bytes and its name in the module's memory.
  withLevel(bytes, name, ask) {
    return ModuleMemory.withBytes(this.module, bytes, (at, length) => ModuleMemory.withText(this.module, name, (nameAt) => ask(at, length, nameAt)));
  }

  // const char* corvel_read(const char* data, int length, const char* name, int maxSide): the file read
  // as the game reads it, without the search: {check, size, level (null past maxSide)}.
  read(bytes, name, maxSide) {
    return this.withLevel(bytes, name, (at, length, nameAt) => this.answerAt(this.module._corvel_read(at, length, nameAt, maxSide)));
  }

  // const char* corvel_analyse(const char* data, int length, const char* name): check and solve, with
  // the win played: {check, solve, level, steps, trapTexts, depthTexts}.
  analyse(bytes, name) {
    return this.withLevel(bytes, name, (at, length, nameAt) => this.answerAt(this.module._corvel_analyse(at, length, nameAt)));
  }

  // const char* corvel_generate(int width, int height, const char* method, const char* seed, double
  // tries, double seconds, double maxKeys): {text, shortestWin, tried, outOfTime} or {error}.
  generate({ width, height, method, seed, tries, seconds, maxKeys }) {
    return ModuleMemory.withTexts(this.module, [method, String(seed)], (methodAt, seedAt) =>
      this.answerAt(this.module._corvel_generate(width, height, methodAt, seedAt, tries, seconds, maxKeys)));
  }

  // const char* corvel_daily(const char* date): the level of the UTC day YYYY-MM-DD: {date, text,
  // command, shortestWin, seed, size} or {error}.
  daily(date) {
    return ModuleMemory.withText(this.module, date, (at) => this.answerAt(this.module._corvel_daily(at)));
  }

  // const char* corvel_hint(const char* data, int length, int heroX, int heroY, int monsterX, int
  // monsterY): a shortest win from that position: {searched, winnable, key, length}, {searched:
  // false, reason} or {error}.
  hint(bytes, hero, monster) {
    return ModuleMemory.withBytes(this.module, bytes, (at, length) =>
      this.answerAt(this.module._corvel_hint(at, length, hero.x, hero.y, monster.x, monster.y)));
  }
}
