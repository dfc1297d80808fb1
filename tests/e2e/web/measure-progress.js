// What many marks of progress cost, measured in headless Chromium (a measuring script, not a test):
// the levels page's load and a winning key with 60,000 marks kept, each against a profile with
// none, and the first visit that moves an earlier version's single record of them into their entries.
// Run: node tests/e2e/web/measure-progress.js  (after the dev and web builds; CORVEL_SITE names another site)
"use strict";

const path = require("node:path");
process.env.CORVEL_SITE ||= path.resolve(__dirname, "../../../build/web/site");
process.env.CORVEL_LEVEL_TOOL ||= path.resolve(__dirname, "../../../build/dev/tools/corvel-level");
const { execFileSync } = require("node:child_process");
const h = require("./harness");

const marks = 60000;
const runs = +(process.env.RUNS || 15);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const ms = (value) => value.toFixed(1) + " ms";

// When the levels page has shown its pack, from the start of its navigation.
const watchPackShown = () => new MutationObserver((changes) => {
  for (const { target } of changes)
    if (target.id === "pack" && target.getAttribute("aria-busy") === "false") window.packShownAt ??= performance.now();
}).observe(document, { subtree: true, attributes: true, attributeFilter: ["aria-busy"] });

async function levelsPageLoad(session, context, { close = true } = {}) {
  const page = await context.newPage();
  await page.goto(session.url + "levels.html");
  await page.waitForFunction(() => window.packShownAt !== undefined);
  const time = await page.evaluate(() => window.packShownAt);
  if (close) await page.close();
  return close ? time : { time, page };
}

// An earlier version's record of `count` marks of levels that are not the pack's, as it kept them.
function writeOldRecord(page, count) {
  return page.evaluate((count) => {
    const record = {};
    for (let n = 0; n < count; ++n) {
      const hex = () => Math.floor(Math.random() * 2 ** 32).toString(16);
      record[`${100 + n}-${hex()}-${hex()}`] = { fewestKeys: 20 + (n % 200), withoutHints: n % 3 !== 0 };
    }
    localStorage.setItem("corvel-progress", JSON.stringify(record));
    return JSON.stringify(record).length;
  }, count);
}

// A context whose storage holds `count` marks, moved into the progress database by a first visit
// of the levels page, whose load is returned too.
async function contextWithMarks(session, count) {
  const context = await session.browser.newContext();
  await context.addInitScript(watchPackShown);
  const page = await context.newPage();
  await page.goto(session.url + "levels.html");
  const recordLength = await writeOldRecord(page, count);
  await page.close();
  const { time: firstVisit, page: visited } = await levelsPageLoad(session, context, { close: false });
  // The marks move after the page has shown them; another page opened meanwhile would move them too.
  await visited.waitForFunction(() => localStorage.getItem("corvel-progress") === null, null, { timeout: 120000 });
  await visited.close();
  const check = await context.newPage();
  await check.goto(session.url + "levels.html");
  const kept = await check.evaluate(() => new Promise((resolve) => {
    const opened = indexedDB.open("corvel-progress");
    opened.onsuccess = () => {
      const database = opened.result;
      const counted = database.transaction([...database.objectStoreNames]).objectStore(database.objectStoreNames[0]).count();
      counted.onsuccess = () => resolve({ marks: counted.result, recordLeft: localStorage.getItem("corvel-progress") !== null });
    };
  }));
  await check.close();
  return { context, firstVisit, recordLength, kept };
}

// Milliseconds from the winning key's event to the next frame, on pack level 1, `count` times in
// one page (the first win of a page pays for opening what the page keeps).
async function winningKeys(session, context, win, count) {
  const page = await context.newPage();
  await page.goto(`${session.url}#pack=1`);
  await h.levelSettled(page);
  const times = [];
  for (let i = 0; i < count; ++i) {
    await h.typeKeys(page, [...win.slice(0, -1)]);
    await page.evaluate(() => {
      window.keyTime = null;
      document.addEventListener("keydown", (e) => {
        const started = e.timeStamp;
        requestAnimationFrame(() => (window.keyTime = performance.now() - started));
      }, { capture: true, once: true });
    });
    await page.keyboard.press(win.at(-1));
    await page.waitForFunction(() => window.keyTime !== null);
    times.push(await page.evaluate(() => window.keyTime));
    await h.closeBox(page);
    await page.waitForFunction(() => document.getElementById("result").textContent.startsWith("Escaped"));
    await h.newGame(page);
  }
  await page.close();
  return times;
}

(async () => {
  const session = await h.startSession();
  try {
    const pack = JSON.parse(require("node:fs").readFileSync(path.join(h.site, "levels", "pack.json"), "utf8"));
    const win = JSON.parse(execFileSync(process.env.CORVEL_LEVEL_TOOL, ["solve", path.join(h.site, "levels", pack[0].file), "--json"], { encoding: "utf8" })).keys;
    const many = await contextWithMarks(session, marks);
    console.log(`${marks} marks: an earlier version's record of ${(many.recordLength / 1e6).toFixed(1)} MB; its first visit, ` +
      `which moves them: levels page shown in ${ms(many.firstVisit)}; ${many.kept.marks} marks kept, ` +
      `${many.kept.recordLeft ? "part of the record left" : "the record gone"}`);

    // A profile with no marks, which has seen the page as often as the full one has (the browser's
    // caches warm alike); the two alternate, so that a busy moment of the machine falls on both.
    const freshContext = await session.browser.newContext();
    await freshContext.addInitScript(watchPackShown);
    for (let i = 0; i < 3; ++i) await levelsPageLoad(session, freshContext);
    const fresh = [];
    const full = [];
    for (let i = 0; i < runs; ++i) {
      fresh.push(await levelsPageLoad(session, freshContext));
      full.push(await levelsPageLoad(session, many.context));
    }
    console.log(`Levels page shown, median of ${runs}: ${ms(median(full))} with ${marks} marks; ${ms(median(fresh))} with none; ` +
      `ratio ${(median(full) / median(fresh)).toFixed(2)}`);

    const freshKeys = [];
    const fullKeys = [];
    for (let i = 0; i < runs; ++i) {
      freshKeys.push(...(await winningKeys(session, freshContext, win, 1)));
      fullKeys.push(...(await winningKeys(session, many.context, win, 1)));
    }
    console.log(`A page's first winning key to the next frame, median of ${runs}: ${ms(median(fullKeys))} with ${marks} marks; ` +
      `${ms(median(freshKeys))} with none; ratio ${(median(fullKeys) / median(freshKeys)).toFixed(2)}`);
    await freshContext.close();
    await many.context.close();
  } finally {
    await session.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
