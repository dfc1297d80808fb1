// The game page's analysis figures, measured in headless Chromium (a measuring script, not a test):
// a day's level made in the browser against the native command it prints, by the rule of the days
// before 2027 (the baseline) and by the deep rule, a hint on the pack's last level against the
// native corvel-level solve, and the tab's memory after a hint on a large
// maze against the tab before it and a worker kept after its answer, in the same run.
// Run: node tests/e2e/web/measure-game-analysis.js  (after building the web and dev presets)
"use strict";

const path = require("node:path");
process.env.CORVEL_SITE ||= path.resolve(__dirname, "../../../build/web/site");
const levelTool = process.env.CORVEL_LEVEL_TOOL || path.resolve(__dirname, "../../../build/dev/tools/corvel-level");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const h = require("./harness");

const runs = 7;
// Days of the longest rule, then of the deep one; 2026-03-03 and 2027-01-04 take a later seed.
const dates = ["2026-12-10", "2026-12-11", "2026-03-03", "2027-01-01", "2027-01-02", "2027-01-04"];
// The pack's last level, as its manifest lists it.
const lastOfPack = h.packManifest().pop().file;
const hardest = path.join(h.packFolder, lastOfPack);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => value.toFixed(1) + " ms";

function nativeMilliseconds(args) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const start = process.hrtime.bigint();
    execFileSync(levelTool, args, { stdio: "ignore" });
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

// Milliseconds of each call in the page, from the call to its answer: the first one (the module
// fetched and compiled, the worker started) apart from the median of the rest.
function browserMilliseconds(page, question, argument) {
  return page.evaluate(async ({ question, argument, runs }) => {
    const ask = question === "daily" ? () => GameAnalysis.daily(argument)
      : () => GameAnalysis.hint(new Uint8Array(argument.bytes), argument.hero, argument.monster);
    const timed = async () => {
      const start = performance.now();
      const answer = await ask();
      if (answer.error || answer.stale) throw new Error(JSON.stringify(answer));
      return performance.now() - start;
    };
    const first = await timed();
    const times = [];
    for (let i = 0; i < runs; ++i) times.push(await timed());
    return { first, median: times.sort((a, b) => a - b)[Math.floor(times.length / 2)] };
  }, { question, argument, runs });
}

async function openGame(session) {
  const page = await session.browser.newPage();
  await page.goto(session.url);
  await page.waitForSelector("#board[aria-busy=false]", { state: "attached" });
  const bundle = h.lazyModule(session, "game-analysis");
  await page.evaluate(async (file) => (window.GameAnalysis = (await import(`./${file}`)).createGameAnalysis(2 ** 28, "unfetched")), bundle);
  return page;
}

// A sealed maze of side x side cells, as text: a random tree of passages with loops added (three for
// every ten cells), Corvel and the Brugak in opposite corners and the exit where no move reaches it,
// so that a search visits every position it can reach.
function sealedMaze(side) {
  let seed = 64;
  const random = (n) => ((seed = (seed * 1103515245 + 12345) % 2 ** 31), seed % n);
  const cells = new Array(side * side).fill(0);
  const steps = [[0, -1, 1, 2], [0, 1, 2, 1], [-1, 0, 4, 8], [1, 0, 8, 4]];
  const open = (at, [dx, dy, here, there]) => {
    cells[at] |= here;
    cells[at + dy * side + dx] |= there;
  };
  const seen = new Uint8Array(side * side);
  const stack = [0];
  seen[0] = 1;
  while (stack.length) {
    const at = stack[stack.length - 1];
    const x = at % side, y = Math.floor(at / side);
    const ways = steps.filter(([dx, dy]) => x + dx >= 0 && x + dx < side && y + dy >= 0 && y + dy < side && !seen[at + dy * side + dx]);
    if (!ways.length) {
      stack.pop();
      continue;
    }
    const way = ways[random(ways.length)];
    open(at, way);
    seen[at + way[1] * side + way[0]] = 1;
    stack.push(at + way[1] * side + way[0]);
  }
  for (let loops = Math.floor((side * side * 3) / 10); loops > 0; --loops) {
    const x = random(side - 1), y = random(side - 1);
    open(y * side + x, random(2) ? steps[3] : steps[1]);
  }
  return [`${side} ${side}`, "0 0", `${side - 1} ${side - 1}`, "-10 -10", ...cells].join("\n") + "\n";
}

// The resident memory of the browser's page processes, in MB: the page and its workers.
async function tabMegabytes(page) {
  await (await page.context().newCDPSession(page)).send("HeapProfiler.collectGarbage");
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const cdp = await page.context().browser().newBrowserCDPSession();
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  await cdp.detach();
  let kilobytes = 0;
  for (const { id } of processInfo.filter((p) => p.type === "renderer")) {
    kilobytes += Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${id}/status`, "utf8"))[1]);
  }
  return kilobytes / 1024;
}

// The tab before a hint on a sealed side x side maze, after its answer, and with a worker that
// answered the same hint and is kept, as the game page kept its worker before.
async function hintMemory(session, side) {
  const page = await openGame(session);
  const question = { bytes: [...Buffer.from(sealedMaze(side))], hero: { x: 0, y: 0 }, monster: { x: side - 1, y: side - 1 } };
  const before = await tabMegabytes(page);
  const started = performance.now();
  const answer = await page.evaluate((q) => GameAnalysis.hint(new Uint8Array(q.bytes), q.hero, q.monster), question);
  const seconds = (performance.now() - started) / 1000;
  if (!answer.searched || answer.winnable) throw new Error(`${side} x ${side}: ${JSON.stringify(answer)}`);
  const after = await tabMegabytes(page);
  await page.evaluate(async (q) => {
    const module = await WebAssembly.compileStreaming(fetch("corvel-analysis.wasm"));
    window.keptWorker = new Worker("analysis-worker.js", { type: "module" });
    const answered = new Promise((resolve) => (keptWorker.onmessage = ({ data }) => data.progress === undefined && resolve()));
    keptWorker.postMessage({ kind: "start", module });
    keptWorker.postMessage({ kind: "hint", id: 1, bytes: new Uint8Array(q.bytes), hero: q.hero, monster: q.monster });
    await answered;
  }, question);
  const kept = await tabMegabytes(page);
  await page.close();
  return { before, after, kept, seconds };
}

(async () => {
  const session = await h.startSession();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "corvel-measure-"));
  try {
    console.log(`Daily level to its text, median of ${runs} (native: the whole corvel-level process of the command it prints;` +
                " browser: GameAnalysis.daily, call to answer)");
    for (const date of dates) {
      const page = await openGame(session);
      const { first, median: browser } = await browserMilliseconds(page, "daily", date);
      const answer = await page.evaluate((date) => GameAnalysis.daily(date), date);
      // generate ... or daily DATE FILE: the file written in the scratch folder.
      const args = answer.command.split(" ").slice(1).map((word) => (word.endsWith(".dat") ? path.join(scratch, word) : word));
      const native = nativeMilliseconds(args);
      // A day whose first seed falls short makes two levels or more in the browser; generate makes one, daily as many.
      console.log(`  ${date} (${args[0]}, seed ${answer.seed}): native ${ms(native)}, browser ${ms(browser)}` +
                  ` = ${(browser / native).toFixed(2)}x native; the first call, module loaded, ${ms(first)}`);
      await page.close();
    }
    const page = await openGame(session);
    const start = JSON.parse(execFileSync(levelTool, ["show", hardest, "--json"], { encoding: "utf8" }));
    const hint = { bytes: [...fs.readFileSync(hardest)], hero: { x: start.heroStart[0], y: start.heroStart[1] },
                   monster: { x: start.monsterStart[0], y: start.monsterStart[1] } };
    const { first, median: browser } = await browserMilliseconds(page, "hint", hint);
    const native = nativeMilliseconds(["solve", hardest, "--json"]);
    // Most of a native solve of so small a board is the process starting: show, which searches nothing, tells how much.
    const starting = nativeMilliseconds(["show", hardest, "--json"]);
    console.log(`Hint on levels/${lastOfPack} from its start, median of ${runs}: native solve ${ms(native)} (show, no search,` +
                ` ${ms(starting)}), browser ${ms(browser)} = ${(browser / native).toFixed(2)}x native solve;` +
                ` the first hint, module loaded, ${ms(first)}`);
    for (const side of [128, 164]) {
      const { before, after, kept, seconds } = await hintMemory(session, side);
      const mb = (value) => `${Math.round(value)} MB`;
      console.log(`Hint on a sealed ${side} x ${side} maze (${seconds.toFixed(1)} s), the tab's resident memory: before ${mb(before)},` +
                  ` after the answer ${mb(after)} = ${(after / before).toFixed(2)}x before; a worker kept after the same answer` +
                  ` ${mb(kept)} = ${(kept / before).toFixed(2)}x before`);
    }
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
    await session.close();
  }
})().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
