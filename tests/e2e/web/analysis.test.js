// The game page's hints and daily levels (game-analysis.js): a hint starts a shortest win from the
// position on the board, as corvel-level solve finds it; a newer hint or a move makes the older
// one stale; a day's level is the file its command writes; and nothing of it loads before it is asked for.
"use strict";

const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { after, before, test } = require("node:test");
const h = require("./harness");

const packLevel = (name) => path.join(h.packFolder, name);
const levelTool = (...args) => execFileSync(process.env.CORVEL_LEVEL_TOOL, args, { encoding: "utf8" });

let session;
let scratch;
before(async () => {
  session = await h.startSession();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), "corvel-analysis-"));
});
after(async () => {
  fs.rmSync(scratch, { recursive: true, force: true });
  await session.close();
});

// What the client says when the solver cannot be fetched: the page hands it the sentence.
const unfetched = "The solver could not be fetched from the site; reload the page.";

// The game page with the client loaded, the very module the page imports at its first question,
// made as the page makes it but with a bound of the test's own on the level files it takes.
async function openGame(levelBytesBound = 2 ** 28) {
  const page = await h.openPage(session);
  page.setDefaultTimeout(60000);
  const bundle = h.lazyModule(session, "game-analysis");
  await page.evaluate(async ([file, bound, sentence]) =>
    (window.GameAnalysis = (await import(`./${file}`)).createGameAnalysis(bound, sentence)), [bundle, levelBytesBound, unfetched]);
  return page;
}

// The level file's text with Corvel and the Brugak moved: lines 2 and 3 are their starts.
function withStarts(text, hero, monster) {
  const lines = text.split("\n");
  lines[1] = `${hero.x} ${hero.y}`;
  lines[2] = `${monster.x} ${monster.y}`;
  return lines.join("\n");
}

let written = 0;
function levelFile(text) {
  const file = path.join(scratch, `level-${written++}.dat`);
  fs.writeFileSync(file, text);
  return file;
}

const solve = (file) => JSON.parse(levelTool("solve", file, "--json"));
const playing = (file, keys) => JSON.parse(levelTool("play", file, "--json", "--", keys));

// Where the bundled level starts Corvel and the Brugak.
const bundledStart = (() => {
  const { heroStart, monsterStart } = JSON.parse(levelTool("show", h.bundled, "--json"));
  return { hero: { x: heroStart[0], y: heroStart[1] }, monster: { x: monsterStart[0], y: monsterStart[1] } };
})();

const askHint = (page, text, hero, monster) => page.evaluate(
  ([text, hero, monster]) => GameAnalysis.hint(new TextEncoder().encode(text), hero, monster), [text, hero, monster]);

test("nothing of the solver is fetched before the first question", async () => {
  const page = await openGame();
  const fetched = () => page.evaluate(() => performance.getEntriesByType("resource").map((e) => e.name)
    .filter((name) => /corvel-analysis|analysis-worker/.test(name)));
  assert.deepEqual(await fetched(), []);
  const text = fs.readFileSync(h.bundled, "utf8");
  const hint = await askHint(page, text, bundledStart.hero, bundledStart.monster);
  assert.equal(hint.length, solve(h.bundled).length);
  assert.ok((await fetched()).some((name) => name.endsWith("corvel-analysis.wasm")));
  await page.context().close();
});

test("a hint's key starts a shortest win from the position on the board", async () => {
  const page = await openGame();
  const cases = [
    { level: h.bundled, ...bundledStart },
    { level: h.bundled, hero: { x: 3, y: 3 }, monster: { x: 0, y: 0 } },
    { level: h.bundled, hero: { x: 5, y: 6 }, monster: { x: 2, y: 2 } },
    { level: packLevel("37-10x10.dat"), hero: { x: 4, y: 5 }, monster: { x: 9, y: 0 } },
    { level: packLevel("37-10x10.dat"), hero: { x: 0, y: 9 }, monster: { x: 5, y: 5 } },
    { level: packLevel("15-6x7.dat"), hero: { x: 1, y: 1 }, monster: { x: 4, y: 5 } },
  ];
  for (const { level, hero, monster } of cases) {
    const where = `${path.basename(level)} with Corvel at ${hero.x},${hero.y} and the Brugak at ${monster.x},${monster.y}`;
    const text = fs.readFileSync(level, "utf8");
    const moved = levelFile(withStarts(text, hero, monster));
    const hint = await askHint(page, text, hero, monster);
    const expected = solve(moved);
    assert.equal(hint.searched, true, where);
    assert.equal(hint.winnable, expected.winnable, where);
    if (!expected.winnable) continue;
    assert.equal(hint.length, expected.length, where);
    // After the hint's key a win one key shorter is left, or the key itself wins.
    const next = playing(moved, hint.key);
    if (hint.length === 1) {
      assert.equal(next.status, "Escaped", where);
    } else {
      assert.equal(next.status, "Playing", where);
      const [hx, hy] = next.hero, [mx, my] = next.monster;
      assert.equal(solve(levelFile(withStarts(text, { x: hx, y: hy }, { x: mx, y: my }))).length, hint.length - 1, where);
    }
    assert.equal(await page.evaluate((id) => GameAnalysis.isLatestHint(id), hint.id), true, where);
  }
  await page.context().close();
});

test("the hint says when there is no way out, and when the position cannot be hinted", async () => {
  const page = await openGame();
  // A corridor: the Brugak stands between Corvel and the exit at its right end.
  const corridor = "5 1\n0 0\n4 0\n5 0\n8\n12\n12\n12\n12\n";
  assert.equal(solve(levelFile(corridor)).winnable, false);
  const hint = await askHint(page, corridor, { x: 0, y: 0 }, { x: 4, y: 0 });
  assert.deepEqual({ searched: hint.searched, winnable: hint.winnable, key: hint.key }, { searched: true, winnable: false, key: null });
  const free = await askHint(page, corridor, { x: 3, y: 0 }, { x: 0, y: 0 });
  assert.deepEqual({ winnable: free.winnable, key: free.key, length: free.length }, { winnable: true, key: "d", length: 2 });

  const refusals = [
    { hero: { x: 1, y: 0 }, monster: { x: 1, y: 0 }, error: "The game is over: the Brugak has caught Corvel." },
    { hero: { x: 9, y: 0 }, monster: { x: 0, y: 0 }, error: "Corvel at (9, 0) is not on the board." },
    { hero: { x: 0.5, y: 0 }, monster: { x: 0, y: 0 }, error: "No hint can be given: the position on the board is not known." },
    { hero: null, monster: { x: 0, y: 0 }, error: "No hint can be given: the position on the board is not known." },
  ];
  for (const { hero, monster, error } of refusals) assert.equal((await askHint(page, corridor, hero, monster)).error, error);
  assert.match((await askHint(page, "5 1\n0 0\n", { x: 0, y: 0 }, { x: 4, y: 0 })).error, /^The level:/);
  await page.context().close();

  // A level file over the page's bound never reaches the worker.
  const bounded = await openGame(corridor.length - 1);
  assert.equal((await askHint(bounded, corridor, { x: 3, y: 0 }, { x: 0, y: 0 })).error,
    `No hint can be given: the level file is over ${corridor.length - 1} bytes.`);
  await bounded.context().close();
});

test("a board too large to search is said to be so", async () => {
  const page = await openGame();
  // One cell more than the solver searches (32,768).
  const wide = ["32769 1", "0 0", "32768 0", "32769 0", ...Array(32769).fill("12")].join("\n") + "\n";
  const hint = await askHint(page, wide, { x: 0, y: 0 }, { x: 32768, y: 0 });
  assert.equal(hint.searched, false);
  assert.match(hint.reason, /^The board of 32769 by 1 cells has too many \(Corvel, Brugak\) positions to search/);
  await page.context().close();
});

test("the memory a large search took is given back with its answer: the worker ends, and the next hint starts another", async () => {
  const page = await openGame();
  const workers = [];
  page.on("worker", (worker) => workers.push({ worker, closed: new Promise((resolve) => worker.once("close", resolve)) }));
  // A sealed 64 x 64 maze: its search holds more than the worker's memory at its start.
  const sealed = fs.readFileSync(h.fixture("sealed-64.dat"), "utf8");
  const large = await askHint(page, sealed, { x: 0, y: 0 }, { x: 63, y: 63 });
  assert.deepEqual([large.searched, large.winnable], [true, false]);
  assert.equal(workers.length, 1);
  const waited = new Promise((resolve) => setTimeout(resolve, 20000).unref());
  assert.equal(await Promise.race([workers[0].closed.then(() => "ended"), waited.then(() => "still running")]), "ended");
  // A small level's search fits the memory the worker started with: it is kept for the next one.
  const text = fs.readFileSync(h.bundled, "utf8");
  assert.equal((await askHint(page, text, bundledStart.hero, bundledStart.monster)).length, solve(h.bundled).length);
  assert.equal((await askHint(page, text, bundledStart.hero, bundledStart.monster)).length, solve(h.bundled).length);
  assert.equal(workers.length, 2);
  await page.context().close();
});

test("a hint for a position already left is never given", async () => {
  const page = await openGame();
  const text = fs.readFileSync(h.bundled, "utf8");
  // The pieces after the first key of a shortest win: a position a key later.
  const { hero, monster } = playing(h.bundled, solve(h.bundled).keys[0]);
  const later = { hero: { x: hero[0], y: hero[1] }, monster: { x: monster[0], y: monster[1] } };
  const answers = await page.evaluate(async ([text, start, later]) => {
    const bytes = new TextEncoder().encode(text);
    // Asked one after the other, as keys come: only the newest is answered.
    const older = GameAnalysis.hint(bytes, start.hero, start.monster);
    const newer = GameAnalysis.hint(bytes, later.hero, later.monster);
    // Asked, then a key moved Corvel on: forgotten, and the next hint still comes.
    const [o, n] = await Promise.all([older, newer]);
    const moved = GameAnalysis.hint(bytes, start.hero, start.monster);
    GameAnalysis.forgetHint();
    const m = await moved;
    const last = await GameAnalysis.hint(bytes, start.hero, start.monster);
    const latest = (a) => GameAnalysis.isLatestHint(a.id);
    return { o, n, m, last, latest: [o, n, m, last].map(latest) };
  }, [text, bundledStart, later]);
  assert.equal(answers.o.stale, true);
  assert.equal(answers.o.key, undefined);
  assert.equal(answers.n.stale, undefined);
  assert.equal(answers.n.winnable, true);
  assert.equal(answers.m.stale, true);
  assert.equal(answers.last.length, solve(h.bundled).length);
  assert.deepEqual(answers.latest, [false, false, false, true]);
  await page.context().close();
});

test("a day's level is the file its command writes", async () => {
  const page = await openGame();
  // Days before 2027 keep the longest win of generate's search, of at least 40 keys; 2026-03-03's
  // first seed falls short, so its level comes from a later seed. From 2027 on, corvel-level daily
  // makes the day's level, one that neither a player looking 3 turns ahead nor random play wins; a
  // random game escapes 2027-01-04's first seed's level.
  for (const [date, command] of [["2026-12-10", "generate"], ["2026-03-03", "generate"], ["2024-02-29", "generate"],
    ["2027-01-01", "daily"], ["2027-01-04", "daily"]]) {
    const daily = await page.evaluate((date) => GameAnalysis.daily(date), date);
    assert.equal(daily.date, date);
    const file = `daily-${date}.dat`;
    const words = daily.command.split(" ");
    if (command === "generate") assert.deepEqual(words.slice(0, 3), ["corvel-level", "generate", file]);
    else assert.deepEqual(words, ["corvel-level", "daily", date, file]);
    const out = path.join(scratch, file);
    execFileSync(process.env.CORVEL_LEVEL_TOOL, words.slice(1).map((word) => (word === file ? out : word)));
    assert.equal(fs.readFileSync(out, "utf8"), daily.text, date);
    assert.equal(solve(out).length, daily.shortestWin, date);
    const checked = JSON.parse(execFileSync(process.env.CORVEL_LEVEL_TOOL, ["check", out, "--json"], { encoding: "utf8" }));
    if (command === "generate") assert.ok(daily.shortestWin >= 40, date);
    else assert.ok(checked.lookahead > 3 && checked.randomEscapes === 0 && daily.shortestWin <= 100, date);
  }
  // One after the other: a newer daily supersedes an older one still being made.
  const refusals = [
    ["2026-02-29", "2026-02-29 is not a date: that month has days 01 to 28."],
    ["1999-12-31", "There are daily levels for the years 2000 to 9999, not for 1999-12-31."],
    ["2026-12-10x", "A date is written YYYY-MM-DD, as 2026-12-10."],
    ["2".repeat(1000000), "A date is written YYYY-MM-DD, as 2026-12-10."],
  ];
  for (const [date, error] of refusals) assert.equal((await page.evaluate((date) => GameAnalysis.daily(date), date)).error, error);
  const [older, newer] = await page.evaluate(() => Promise.all([GameAnalysis.daily("2026-12-10"), GameAnalysis.daily("2026-12-11")]));
  assert.equal(older.stale, true);
  assert.equal(newer.date, "2026-12-11");
  await page.context().close();
});

test("a solver that cannot load or that fails is told in a sentence, never the runtime's message", async () => {
  const module = path.join(session.root, "corvel-analysis.js");
  const wasm = path.join(session.root, "corvel-analysis.wasm");
  const kept = { module: fs.readFileSync(module), wasm: fs.readFileSync(wasm) };
  // A module whose every call fails inside, as one out of memory does; one whose script does not even run.
  const failingInside = "export default function createCorvelAnalysis() { const fail = () => { throw new Error('RuntimeError: memory access out of bounds'); };" +
    " return Promise.resolve({ _malloc: () => 16, _free() {}, HEAPU8: new Uint8Array(64), _corvel_hint: fail, _corvel_daily: fail }); }";
  const cases = [
    { name: "a module failing inside", module: failingInside, hint: "The solver stopped before it found a hint.",
      daily: "The day's level could not be made: the level maker stopped." },
    { name: "a module script that throws", module: "throw new Error('Aborted(OOM)');", hint: "The solver stopped before it found a hint.",
      daily: "The day's level could not be made: the level maker stopped." },
    { name: "no compilable module", wasm: "not WebAssembly", hint: "The solver cannot be loaded in this browser.",
      daily: "The solver cannot be loaded in this browser." },
  ];
  try {
    for (const c of cases) {
      fs.writeFileSync(module, c.module ?? kept.module);
      fs.writeFileSync(wasm, c.wasm ?? kept.wasm);
      const page = await openGame();
      const hint = await askHint(page, fs.readFileSync(h.bundled, "utf8"), bundledStart.hero, bundledStart.monster);
      const daily = await page.evaluate(() => GameAnalysis.daily("2026-12-10"));
      assert.deepEqual([hint.error, daily.error], [c.hint, c.daily], c.name);
      await page.context().close();
    }
  } finally {
    fs.writeFileSync(module, kept.module);
    fs.writeFileSync(wasm, kept.wasm);
  }
  // The site mended, a fresh page's hint comes again.
  const page = await openGame();
  assert.equal((await askHint(page, fs.readFileSync(h.bundled, "utf8"), bundledStart.hero, bundledStart.monster)).length, solve(h.bundled).length);
  await page.context().close();
});
