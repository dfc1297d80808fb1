// The web edition's figures, measured in headless Chromium (a measuring script, not a test):
// bytes fetched for the first paint, navigation to the first painted board, key press to repaint,
// the calls from the page into the game's WebAssembly that a key and its repaint take, and an undo
// (the game played again from the level's bytes) against a key, after many turns.
// Run: node tests/e2e/web/measure-figures.js  (after cmake --build --preset web; CORVEL_SITE names another site)
"use strict";

process.env.CORVEL_SITE ||= require("node:path").resolve(__dirname, "../../../build/web/site");
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const h = require("./harness");

const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) * q)];
const median = (values) => quantile(values, 0.5);
// The middle half of the runs, to show how far one median can be trusted on a shared machine.
const spread = (values) => `${quantile(values, 0.25).toFixed(1)}–${quantile(values, 0.75).toFixed(1)}`;
const kb = (bytes) => (bytes / 1024).toFixed(1) + " KB";
const ms = (value) => value.toFixed(2) + " ms";

// A page that paints a canvas of the game's opening board area at once: what any page costs here,
// the baseline. Its script is a file of its own, as the site's policy (sent by the test server)
// allows no other.
const { width: areaWidth, height: areaHeight } = h.facts.boardArea;
const baselinePage = `<!doctype html><title>baseline</title><canvas id=c width=${areaWidth} height=${areaHeight}></canvas><script src=baseline.js></script>`;
const baselineScript = `c.getContext("2d").fillRect(0, 0, ${areaWidth}, ${areaHeight}); performance.mark("corvel-paint");
document.addEventListener("keydown", () => performance.mark("corvel-paint"));`;

async function firstPaintBytes(session) {
  const page = await (await session.browser.newContext()).newPage();
  const fetched = [];
  page.on("response", async (r) => fetched.push({ name: new URL(r.url()).pathname, body: await r.body().catch(() => Buffer.alloc(0)) }));
  await page.goto(session.url);
  await h.levelSettled(page);
  await page.context().close();
  return fetched.map(({ name, body }) => ({ name, raw: body.length, gzipped: zlib.gzipSync(body, { level: 9 }).length }));
}

// A new browser window loads pages of its own (its address bar's) in its first moments, on the same
// two cores: each navigation waits for them to finish, the game's and the baseline's alike.
const windowSettled = () => new Promise((resolve) => setTimeout(resolve, 1000));

// Milliseconds from navigation to the paint that showed the level (the last paint once it settled).
async function navigationToBoard(session, url) {
  const page = await (await session.browser.newContext()).newPage();
  await windowSettled();
  await page.goto(url);
  if (url === session.url) await h.levelSettled(page);
  const time = await page.evaluate(() => performance.getEntriesByName("corvel-paint").at(-1).startTime);
  await page.context().close();
  return time;
}

// Milliseconds from the key's event to the paint it caused, and to the next frame after it.
async function keyToRepaint(session, url, key, count) {
  const page = await (await session.browser.newContext()).newPage();
  await page.goto(url);
  if (url === session.url) await h.levelSettled(page);
  await page.evaluate(() => {
    window.keyTimes = [];
    document.addEventListener("keydown", (e) => {
      const entry = { event: e.timeStamp };
      window.keyTimes.push(entry);
      requestAnimationFrame(() => (entry.frame = performance.now()));
    }, true);
  });
  const painted = [];
  const framed = [];
  for (let i = 0; i < count; ++i) {
    const before = await h.paintCount(page);
    await page.keyboard.press(key);
    await h.waitForPaints(page, before + 1);
    await page.waitForFunction((n) => window.keyTimes[n] && window.keyTimes[n].frame, i);
    const { event, frame, paint } = await page.evaluate((n) => ({
      ...window.keyTimes[n], paint: performance.getEntriesByName("corvel-paint").at(-1).startTime,
    }), i);
    painted.push(paint - event);
    framed.push(frame - event);
  }
  await page.context().close();
  return { painted: median(painted), framed: median(framed) };
}

// Counts, from before the page's first script, every call its JavaScript makes into a WebAssembly
// module's exports (the module's calls within itself are not seen): each export of the instance the
// page gets is wrapped.
function countModuleCalls() {
  window.moduleCalls = 0;
  const counted = ({ module, instance }) => {
    const exports = {};
    for (const [name, value] of Object.entries(instance.exports))
      exports[name] = typeof value === "function" ? (...args) => (++window.moduleCalls, value(...args)) : value;
    return { module, instance: { exports } };
  };
  for (const name of ["instantiate", "instantiateStreaming"]) {
    const original = WebAssembly[name];
    WebAssembly[name] = (...args) => original.apply(WebAssembly, args).then((result) => (result.instance ? counted(result) : result));
  }
}

// Calls into the game's module for each of `keys` on the bundled level, its repaint included.
async function callsPerKey(session, keys) {
  const context = await session.browser.newContext();
  await context.addInitScript(countModuleCalls);
  const page = await context.newPage();
  await page.goto(session.url);
  await h.levelSettled(page);
  const calls = [];
  for (const key of keys) {
    const before = await page.evaluate(() => window.moduleCalls);
    await h.press(page, key);
    calls.push((await page.evaluate(() => window.moduleCalls)) - before);
  }
  await context.close();
  return calls;
}

// After `turns` turns on a level where Corvel paces and the Brugak is walled in, the page's time for
// a wait (one turn) and for the undo that takes it back (every turn played again), medians of `runs`.
async function undoAgainstKey(session, turns, runs) {
  session.setLevel("pacing.dat");
  try {
    const page = await (await session.browser.newContext()).newPage();
    await page.goto(session.url);
    await h.levelSettled(page);
    await page.evaluate(async (turns) => {
      for (let i = 0; i < turns; ++i) document.dispatchEvent(new KeyboardEvent("keydown", { key: i % 2 ? "a" : "d" }));
      await Promise.resolve();
    }, turns);
    const times = await page.evaluate(async (runs) => {
      // Milliseconds the page takes for a key's event and the repaint it asks for.
      const timedKey = (key) => {
        const start = performance.now();
        document.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
        return new Promise((resolve) => queueMicrotask(() => resolve(performance.now() - start)));
      };
      const key = [], undo = [];
      for (let i = 0; i < runs; ++i) {
        key.push(await timedKey("f"));
        undo.push(await timedKey("u"));
      }
      return { key, undo, shown: document.getElementById("key-count").textContent };
    }, runs);
    await page.context().close();
    return { key: median(times.key), undo: median(times.undo), shown: times.shown };
  } finally {
    session.restoreLevel();
  }
}

(async () => {
  const session = await h.startSession();
  fs.writeFileSync(path.join(session.root, "baseline.html"), baselinePage);
  fs.writeFileSync(path.join(session.root, "baseline.js"), baselineScript);
  const baseline = session.url + "baseline.html";
  try {
    const files = await firstPaintBytes(session);
    const page = files.filter((f) => /\.(html|js|css|wasm)$/.test(f.name) || f.name === "/");
    const sum = (list, field) => list.reduce((total, f) => total + f[field], 0);
    console.log("Bytes fetched for the first paint:");
    for (const f of files) console.log(`  ${f.name.padEnd(18)} ${String(f.raw).padStart(7)} raw ${String(f.gzipped).padStart(7)} gzipped`);
    console.log(`  page (.html .js .css .wasm): ${kb(sum(page, "raw"))} raw, ${kb(sum(page, "gzipped"))} gzipped (goal: at most 40 KB gzipped)`);

    // The bundled level's first keys: a move into a wall (no turn), a move, and a wait.
    const [intoWall, move, wait] = await callsPerKey(session, ["a", "d", "f"]);
    console.log(`Calls into the game's WebAssembly for a key and its repaint: ${intoWall} for a move into a wall, ${move} for a move, ${wait} for a wait`);

    // The two pages alternate, so that a busy moment of the machine falls on both alike.
    const runs = 31;
    const game = [];
    const plain = [];
    for (let i = 0; i < runs; ++i) {
      game.push(await navigationToBoard(session, session.url));
      plain.push(await navigationToBoard(session, baseline));
    }
    console.log(`Navigation to the first painted board, median of ${runs}: ${ms(median(game))} (middle half ${spread(game)}; ` +
      `goal under 300 ms); a page that only paints a canvas: ${ms(median(plain))} (${spread(plain)}); ` +
      `ratio ${(median(game) / median(plain)).toFixed(2)} (goal: at most 2.5)`);

    const keys = 100;
    const bump = await keyToRepaint(session, session.url, "a", keys);  // a wall: no turn, but a full repaint
    const none = await keyToRepaint(session, baseline, "a", keys);
    console.log(`Key press to repainted board, median of ${keys}: ${ms(bump.painted)} to the board's paint, ` +
      `${ms(bump.framed)} to the next frame (goal under 16 ms); the baseline page: ${ms(none.framed)} to the next frame; ` +
      `ratio ${(bump.framed / none.framed).toFixed(2)}`);

    for (const turns of [100, 1000, 10000]) {
      const { key, undo, shown } = await undoAgainstKey(session, turns, 41);
      console.log(`After ${turns} turns (${shown}), the page's time for an undo: ${ms(undo)}, for a key: ${ms(key)}, ` +
        `median of 41; ratio ${(undo / key).toFixed(2)}`);
    }
  } finally {
    await session.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
