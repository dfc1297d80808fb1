// The offline store's figure, measured in headless Chromium (a measuring script, not a test): the
// time the service worker spends checking the first paint's files against their SHA-256, beside
// the offline start it is part of (navigation to the painted board, served by the worker), in the
// same run.
// Run: node tests/e2e/web/measure-offline.js  (after cmake --build --preset web; CORVEL_SITE names another site)
"use strict";

process.env.CORVEL_SITE ||= require("node:path").resolve(__dirname, "../../../build/web/site");
const h = require("./harness");

const runs = 21;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => value.toFixed(2) + " ms";

(async () => {
  const session = await h.startSession();
  try {
    const context = await session.browser.newContext({ serviceWorkers: "allow" });
    const page = await context.newPage();
    await page.goto(session.url);
    await h.levelSettled(page);
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    session.setReachable(false);
    await context.setOffline(true);
    // The files an offline start is served from the store: the page's own requests to the worker.
    const served = await page.evaluate(() => performance.getEntriesByType("resource").map((e) => new URL(e.name).pathname.split("/").pop())
      .filter((name) => name && name !== "GameData.dat" && !name.startsWith("service-worker")));
    const starts = [], checks = [];
    for (let run = 0; run < runs; ++run) {
      await page.reload();
      await h.levelSettled(page);
      starts.push(await page.evaluate(() => performance.getEntriesByName("corvel-paint").at(-1).startTime));
      // What the worker does for each of them on top of reading the store: one digest of its bytes.
      checks.push(await page.evaluate(async (names) => {
        const [store] = await caches.keys();
        const cache = await caches.open(store);
        const kept = await Promise.all(["index.html", ...names].map((n) => cache.match(new URL(n, location.href).href)));
        const bytes = await Promise.all(kept.filter(Boolean).map((response) => response.arrayBuffer()));
        const start = performance.now();
        await Promise.all(bytes.map((b) => crypto.subtle.digest("SHA-256", b)));
        return performance.now() - start;
      }, served));
      if (run === 0) console.log(`Files of the first paint: index.html ${served.join(" ")}`);
    }
    const start = median(starts), check = median(checks);
    console.log(`Offline start, navigation to the painted board, median of ${runs}: ${ms(start)}; checking its` +
                ` ${served.length + 1} files against their SHA-256: ${ms(check)} = ${(check / start * 100).toFixed(1)}% of it`);
    await context.close();
  } finally {
    await session.close();
  }
})().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
