// The level pack on the site: the levels page, #pack=N, how a win went, progress kept in the
// browser (and what happens when the browser keeps nothing, or keeps junk).
"use strict";

const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { after, before, describe, test } = require("node:test");
const h = require("./harness");

const { packLevel, levelTool: tool, solution, waitsToLose, longerWin } = h;
const manifest = h.packManifest();

let session;
before(async () => {
  session = await h.startSession();
});
after(() => session.close());

async function levelsPage(context) {
  const page = await context.newPage();
  h.watchFaults(session, page);
  await page.goto(session.url + "levels.html");
  await page.waitForSelector("#pack[aria-busy=false]");
  return page;
}

const marks = (page) => page.locator(".pack .mark").allTextContents();

// Plays pack level n (or the level on the page, for null) to its end with `keys`, closes the end box and returns what the page says.
async function playToTheEnd(page, n, keys) {
  if (n !== null) {
    await page.goto(`${session.url}#pack=${n}`);
    await h.levelSettled(page);
  }
  await h.typeKeys(page, [...keys]);
  await h.readBox(page);
  await h.closeBox(page);
  // The page hears of the box's close a moment after it has gone.
  await page.waitForFunction(() => document.getElementById("result").textContent !== "");
  return page.locator("#result").textContent();
}

describe("the levels page", () => {
  test("lists every level of the manifest in its order, each linked to its own file", async () => {
    const context = await session.browser.newContext({ viewport: { width: 900, height: 900 } });
    const page = await levelsPage(context);
    const shown = await page.locator(".pack li").evaluateAll((items) => items.map((li) => ({
      href: li.querySelector("a").getAttribute("href"),
      words: li.querySelector(".words").innerText.replace(/\n/g, " | "),
      picture: li.querySelector("canvas") !== null,
    })));
    assert.deepEqual(shown, manifest.map((m, i) => ({
      href: `index.html#pack=${i + 1}`,
      words: `Level ${i + 1} of ${manifest.length} · ${m.width} × ${m.height} | par ${m.par} · ${m.traps} trap${m.traps === 1 ? "" : "s"} | not solved yet`,
      picture: true,
    })));
    // The picture of the page that the README shows (docs/levels-page.png).
    await page.setViewportSize({ width: 760, height: 640 });
    await page.screenshot({ path: path.join(path.dirname(h.site), "levels-page.png") });
    // A link opens that very level: its start, pixel for pixel; then every other by its address.
    await page.locator(".pack a").nth(11).click();
    await h.levelSettled(page);
    assert.equal(await page.locator("#level-title").textContent(), `Level 12 of ${manifest.length} · ${manifest[11].width} × ${manifest[11].height}`);
    assert.equal(await h.boardDifference(page, packLevel(12)), null);
    for (let n = 1; n <= manifest.length; ++n) {
      await page.evaluate((n) => (location.hash = `pack=${n}`), n);
      await page.waitForFunction((n) => document.getElementById("level-title").textContent.startsWith(`Level ${n} of`), n);
      await h.levelSettled(page);
      assert.equal(await h.boardDifference(page, packLevel(n)), null, manifest[n - 1].file);
    }
    await context.close();
  });

  // A start shrunk by the browser loses the walls that fall between the pixels it keeps: each is
  // drawn with whole cells at the screen's own pixels and shown at its own size, so that at ratio 1
  // the screen shows the canvas pixel for pixel (at other ratios the page's text may put a start
  // part-way into a device pixel, which the browser moves it by).
  for (const ratio of [1, 2, 3]) {
    test(`at device-pixel ratio ${ratio} every start is shown at its own size, with whole cells`, async () => {
      const context = await session.browser.newContext({ viewport: { width: 900, height: 900 }, deviceScaleFactor: ratio });
      const page = await levelsPage(context);
      const starts = page.locator(".pack .start");
      for (let i = 0; i < manifest.length; ++i) {
        const start = starts.nth(i);
        await start.scrollIntoViewIfNeeded();
        const drawn = await start.evaluate((canvas) => {
          const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
          let text = "";
          for (const byte of data.data) text += String.fromCharCode(byte);
          const box = canvas.getBoundingClientRect();
          return { width: canvas.width, height: canvas.height, rgba: btoa(text), shown: [box.width * devicePixelRatio, box.height * devicePixelRatio] };
        });
        const { width, height, file } = manifest[i];
        const cell = (drawn.width - 1) / (width + 2);
        assert.ok(Number.isInteger(cell) && cell > 2 && (drawn.height - 1) / (height + 2) === cell, `${file}: ${drawn.width} x ${drawn.height}`);
        // Layout keeps sizes in 64ths of a CSS pixel.
        assert.ok(Math.abs(drawn.shown[0] - drawn.width) < 0.05 && Math.abs(drawn.shown[1] - drawn.height) < 0.05, `${file}: shown as ${drawn.shown}`);
        if (ratio !== 1) continue;
        // The shot takes in every pixel the box touches, the page's white beside the start among them.
        const shot = await h.pngPixels(page, await start.screenshot());
        const differences = [];
        for (let dy = 0; dy + drawn.height <= shot.height; ++dy)
          for (let dx = 0; dx + drawn.width <= shot.width; ++dx) differences.push(h.pictureDifference(h.croppedPicture(shot, drawn.width, drawn.height, dx, dy), drawn));
        assert.ok(differences.includes(null), `${file} shown as ${shot.width} x ${shot.height}: ${differences.join("; ")}`);
      }
      await context.close();
    });
  }

  test("a wrong level number gets the refused-level box, and the game goes on", async () => {
    const page = await h.openPage(session);
    await h.assertLinksRefused(page, [
      [`pack=${manifest.length + 1}`, `Level ${manifest.length + 1} of the pack: names no level of the pack: it has levels 1 to ${manifest.length}`],
      ["pack=0", "the link: names no level of the pack: pack= takes a level's number, from 1"],
    ]);
    await page.context().close();
  });
});

describe("a win and what is kept of it", () => {
  test("says keys and par, offers the next level, and the levels page marks it after a reload", async () => {
    const context = await session.browser.newContext();
    const page = await context.newPage();
    h.watchFaults(session, page);
    const keys = solution(packLevel(1));
    assert.equal(await playToTheEnd(page, 1, keys), `Escaped in ${keys.length} keys · par ${manifest[0].par}`);
    assert.equal(await page.locator("#next-level").getAttribute("href"), "index.html#pack=2");
    // A loss records nothing: waiting on level 2 lets the Brugak catch Corvel.
    const waits = waitsToLose(packLevel(2));
    assert.equal(await playToTheEnd(page, 2, waits), `Caught after ${waits.length} keys. New Game starts again.`);
    assert.equal(await page.locator("#next-level").isHidden(), true);
    const levels = await levelsPage(context);
    assert.deepEqual((await marks(levels)).slice(0, 2), [`solved in ${keys.length} keys · ★ par · ✓ no hints · ✓ no undo`, "not solved yet"]);
    await levels.reload();
    await levels.waitForSelector("#pack[aria-busy=false]");
    assert.equal((await marks(levels))[0], `solved in ${keys.length} keys · ★ par · ✓ no hints · ✓ no undo`);
    // Forget my progress asks first; kept, nothing changes; forgotten, every mark goes.
    for (const [answer, expected] of [["Keep", `solved in ${keys.length} keys · ★ par · ✓ no hints · ✓ no undo`], ["Forget", "not solved yet"]]) {
      await levels.getByRole("button", { name: "Forget my progress" }).click();
      await levels.getByRole("button", { name: answer, exact: true }).click();
      if (answer === "Forget") await levels.waitForFunction(() => document.getElementById("forget-status").textContent === "Your progress is forgotten.");
      await levels.reload();
      await levels.waitForSelector("#pack[aria-busy=false]");
      assert.equal((await marks(levels))[0], expected);
    }
    await context.close();
  });

  test("the last level's next is the levels page", async () => {
    const page = await h.openPage(session);
    const n = manifest.length;
    await playToTheEnd(page, n, solution(packLevel(n)));
    assert.deepEqual([await page.locator("#next-level").getAttribute("href"), await page.locator("#next-level").textContent()], ["levels.html", "All levels"]);
    await page.context().close();
  });

  // Each spoils the storage of a context and gives the page to play in.
  const brokenStorage = [
    ["storage refused", (context) => spoiled(context, () => {
      for (const name of ["localStorage", "indexedDB"]) Object.defineProperty(window, name, { get() { throw new DOMException("denied", "SecurityError"); } });
    }), true],
    // The origin's quota is one byte (none would mean no limit): every write of the database fails as on a full disk.
    ["storage full", async (context) => {
      const page = await spoiled(context, () => { Storage.prototype.setItem = () => { throw new DOMException("full", "QuotaExceededError"); }; });
      await (await context.newCDPSession(page)).send("Storage.overrideQuotaForOrigin", { origin: new URL(session.url).origin, quotaSize: 1 });
      return page;
    }, true],
    // Once, before the first page: what a broken or foreign script might have left.
    ["stored junk", (context) => spoiled(context, () => localStorage.getItem("spoiled") ||
      (localStorage.setItem("spoiled", "1"), localStorage.setItem("corvel-progress", '{"x": 1, "y": {"fewestKeys": "many"'))), false],
  ];
  async function spoiled(context, spoil) {
    await context.addInitScript(spoil);
    return context.newPage();
  }
  for (const [what, spoil, keepsNothing] of brokenStorage) {
    test(`${what}: the game plays, the page says what it keeps, nothing breaks`, async () => {
      const context = await session.browser.newContext();
      const page = await spoil(context);
      h.watchFaults(session, page);
      const keys = solution(packLevel(1));
      const result = await playToTheEnd(page, 1, keys);
      const levels = await levelsPage(context);
      if (keepsNothing) {
        assert.match(result, /Progress is not kept/);
        assert.equal(await levels.locator("#progress-note").textContent(), "Progress is not kept: this browser does not let the page store it.");
        assert.equal((await marks(levels))[0], "not solved yet");
      } else {
        assert.equal(result, `Escaped in ${keys.length} keys · par ${manifest[0].par}`);
        assert.equal((await marks(levels))[0], `solved in ${keys.length} keys · ★ par · ✓ no hints · ✓ no undo`);
      }
      await context.close();
    });
  }
});

describe("a box and the address", () => {
  test("Back while level 2's Game Over box is open: level 2 stays under it, says how it went, then level 1 plays", async () => {
    const page = await h.openPage(session, `${session.url}#pack=1`);
    await page.evaluate(() => (location.hash = "pack=2"));
    await page.waitForFunction(() => document.getElementById("level-title").textContent.startsWith("Level 2 of"));
    await h.levelSettled(page);
    // Every result line the page shows, and every address change it has heard (after its own listener).
    await page.evaluate(() => {
      window.results = [];
      new MutationObserver(() => window.results.push(document.getElementById("result").textContent))
        .observe(document.getElementById("result"), { childList: true, characterData: true, subtree: true });
      window.addressChanges = 0;
      addEventListener("hashchange", () => ++window.addressChanges);
    });
    const waits = waitsToLose(packLevel(2));
    await h.typeKeys(page, [...waits]);
    assert.equal((await h.readBox(page)).caption, "Game Over!");
    await page.goBack();
    await page.waitForFunction(() => window.addressChanges === 1);
    assert.deepEqual(await page.evaluate(() => [location.hash, document.getElementById("board").getAttribute("aria-busy")]), ["#pack=1", "false"]);
    assert.equal(await h.boardDifference(page, packLevel(2), waits), null);
    assert.equal(await h.boxOpen(page), true);
    await h.closeBox(page);
    await page.waitForFunction(() => document.getElementById("level-title").textContent.startsWith("Level 1 of"));
    await h.levelSettled(page);
    assert.equal(await h.boardDifference(page, packLevel(1)), null);
    assert.ok((await page.evaluate(() => window.results)).includes(`Caught after ${waits.length} keys. New Game starts again.`));
    await page.context().close();
  });
});


// Makes `page` read its local storage as it is now from here on, as a tab in another process may
// read it before another tab's write has reached it; what it writes is written.
const holdReads = (page) => page.evaluate(() => {
  const then = new Map(Object.keys(localStorage).map((name) => [name, localStorage.getItem(name)]));
  Storage.prototype.getItem = (name) => (then.has(name) ? then.get(name) : null);
});

// Holds the progress database busy from `page` (a write of its own that goes on) until
// `release()`: wins asked for meanwhile wait, and then go one after the other.
async function holdProgress(page) {
  await page.evaluate(() => new Promise((held, failed) => {
    const opened = indexedDB.open("corvel-progress");
    opened.onerror = () => failed(new Error(`the progress cannot be opened: ${opened.error}`));
    opened.onsuccess = () => {
      try {
        const database = opened.result;
        if (!database.objectStoreNames.length) return held();  // a page that keeps its progress elsewhere
        const store = database.transaction([...database.objectStoreNames], "readwrite").objectStore(database.objectStoreNames[0]);
        const busy = () => !window.released && (store.get("").onsuccess = busy);
        busy();
        held();
      } catch (error) {
        failed(new Error(`the progress cannot be held: ${error}`));
      }
    };
  }));
  return { release: () => page.evaluate(() => (window.released = true)) };
}

// Plays pack level n's `keys` to its end and closes the end box, without waiting for what the page says of it.
async function winUnheard(page, keys) {
  await h.typeKeys(page, [...keys]);
  await h.readBox(page);
  await h.closeBox(page);
}

describe("two tabs that win at once", () => {
  // Both wins are asked for while the database is busy, so that both would read before either
  // writes; tab B, besides, reads its local storage as it was before tab A's win. Each keeps both.
  // On one level each win has what the other lacks (A's is the shortest, after a hint; B's longer,
  // without), so that whichever were written last, a lost one shows.
  const races = [
    ["different levels", [1, solution(packLevel(1)), false], [2, solution(packLevel(2))],
      [`solved in ${solution(packLevel(1)).length} keys · ★ par · ✓ no hints · ✓ no undo`, `solved in ${solution(packLevel(2)).length} keys · ★ par · ✓ no hints · ✓ no undo`]],
    ["the same level", [1, solution(packLevel(1)), true], [1, longerWin(packLevel(1))],
      [`solved in ${solution(packLevel(1)).length} keys · ★ par · ✓ no hints · ✓ no undo`, "not solved yet"]],
  ];
  for (const [what, [levelA, keysA, hintA], [levelB, keysB], expected] of races) {
    test(`${what}: both wins are kept`, async () => {
      const context = await session.browser.newContext();
      const levels = await levelsPage(context);
      const [a, b] = [await context.newPage(), await context.newPage()];
      for (const [page, n] of [[a, levelA], [b, levelB]]) {
        h.watchFaults(session, page);
        await page.goto(`${session.url}#pack=${n}`);
        await h.levelSettled(page);
      }
      if (hintA) {
        await a.getByRole("button", { name: "Hint" }).click();
        await a.waitForFunction(() => /^Hint: .+\(/.test(document.getElementById("hint-text").textContent));
      }
      await holdReads(b);
      const held = await holdProgress(levels);
      await winUnheard(a, keysA);
      await winUnheard(b, keysB);
      await held.release();
      for (const page of [a, b]) await page.waitForFunction(() => document.getElementById("result").textContent.startsWith("Escaped"));
      await levels.reload();
      await levels.waitForSelector("#pack[aria-busy=false]");
      assert.deepEqual((await marks(levels)).slice(0, 2), expected);
      await context.close();
    });
  }
});

describe("an earlier version's record of every mark", () => {
  // Its marks as that version wrote them, with what a broken or hostile script might have added.
  const record = (keys) => `{"__proto__": {"fewestKeys": 1, "withoutHints": true}, "x": [1], "${keys[0]}": {"fewestKeys": 99, "withoutHints": false}, ` +
    `"${keys[1]}": {"fewestKeys": ${manifest[1].par + 1}, "withoutHints": true}, "${keys[2]}": {"fewestKeys": "many", "withoutHints": true}}`;
  const recordMarks = ["solved in 99 keys · ✓ no undo", `solved in ${manifest[1].par + 1} keys · ✓ no hints · ✓ no undo`, "not solved yet"];
  // Room to spare: the marks move at the first visit. Storage full: they stay in the record and are
  // read from there until there is room.
  for (const full of [false, true]) {
    test(`${full ? "storage full" : "room to spare"}: every mark is shown and counts, junk in it is harmless, and it moves once there is room`, async () => {
      const keys = await levelKeys(3);
      const context = await session.browser.newContext();
      await plantRecord(context, record(keys));
      const levels = await context.newPage();
      h.watchFaults(session, levels);
      // The browser takes a quota only before the origin's storage is first used.
      const cdp = await context.newCDPSession(levels);
      const quota = (quotaSize) => cdp.send("Storage.overrideQuotaForOrigin", { origin: new URL(session.url).origin, ...(quotaSize ? { quotaSize } : {}) });
      if (full) await quota(1);
      await levels.goto(session.url + "levels.html");
      await levels.waitForSelector("#pack[aria-busy=false]");
      assert.deepEqual((await marks(levels)).slice(0, 3), recordMarks);
      // The marks move after the page has shown them; storage full, the record stays whole.
      if (full) assert.notEqual(await levels.evaluate(() => localStorage.getItem("corvel-progress")), null);
      else await levels.waitForFunction(() => localStorage.getItem("corvel-progress") === null);
      if (full) await quota(null);
      const win = await winFirstLevel(context);
      assert.deepEqual((await marksAfterReload(levels)).slice(0, 3), [`solved in ${win.length} keys · ★ par · ✓ no hints · ✓ no undo`, ...recordMarks.slice(1)]);
      await levels.waitForFunction(() => localStorage.getItem("corvel-progress") === null);
      assert.deepEqual((await marksAfterReload(levels)).slice(0, 3), [`solved in ${win.length} keys · ★ par · ✓ no hints · ✓ no undo`, ...recordMarks.slice(1)]);
      await context.close();
    });
  }
});

describe("marks of levels that left the pack", () => {
  // Marks are kept by a level's bytes: an earlier pack's level 1, whose file had the name level 1
  // has now, marks no level of this pack, and its mark is kept for that level should it come back.
  test("mark no level of the pack, break nothing, and are kept", async () => {
    const Progress = await h.stagedModule("shared/progress.js");
    const earlier = Progress.levelKey(fs.readFileSync(h.fixture("earlier-pack-01-4x4.dat")));
    const [, second] = await levelKeys(2);
    const context = await session.browser.newContext();
    const record = JSON.stringify({ [earlier]: { fewestKeys: 8, withoutHints: true }, [second]: { fewestKeys: manifest[1].par, withoutHints: true } });
    await plantRecord(context, record);
    const levels = await levelsPage(context);
    const solvedSecond = `solved in ${manifest[1].par} keys · ★ par · ✓ no hints · ✓ no undo`;
    assert.deepEqual((await marks(levels)).slice(0, 2), ["not solved yet", solvedSecond]);
    assert.equal((await marks(levels)).filter((mark) => mark !== "not solved yet").length, 1);
    // Level 1 of this pack won: its own mark, beside the earlier level's, which stays as it was.
    const win = await winFirstLevel(context);
    assert.deepEqual((await marksAfterReload(levels)).slice(0, 2), [`solved in ${win.length} keys · ★ par · ✓ no hints · ✓ no undo`, solvedSecond]);
    // Kept as it was, and won without undo: the version that kept it could take no turn back.
    assert.deepEqual(await storedMark(levels, earlier), { fewestKeys: 8, withoutHints: true, withoutUndo: true });
    await context.close();
  });
});

// An earlier version's record of marks, planted once, before the context's first page, as that version left it.
const plantRecord = (context, text) => context.addInitScript((text) =>
  localStorage.getItem("planted") || (localStorage.setItem("planted", "1"), localStorage.setItem("corvel-progress", text)), text);

// Wins pack level 1 in a new page of `context`, checking what the page says, and returns the win's keys.
async function winFirstLevel(context) {
  const page = await context.newPage();
  h.watchFaults(session, page);
  const win = solution(packLevel(1));
  assert.equal(await playToTheEnd(page, 1, win), `Escaped in ${win.length} keys · par ${manifest[0].par}`);
  return win;
}

// The marks the levels page shows once reloaded.
async function marksAfterReload(levels) {
  await levels.reload();
  await levels.waitForSelector("#pack[aria-busy=false]");
  return marks(levels);
}

// The mark the progress database holds for a level's key, read from `page`'s origin.
function storedMark(page, key) {
  return page.evaluate((key) => new Promise((read, failed) => {
    const opened = indexedDB.open("corvel-progress");
    opened.onerror = () => failed(new Error(`the progress cannot be opened: ${opened.error}`));
    opened.onsuccess = () => {
      const database = opened.result;
      const got = database.transaction(database.objectStoreNames[0]).objectStore(database.objectStoreNames[0]).get(key);
      got.onsuccess = () => read(got.result ?? null);
      got.onerror = () => failed(new Error(`the mark cannot be read: ${got.error}`));
    };
  }), key);
}

// The keys the levels page gives the first `count` levels, from a context of their own.
async function levelKeys(count) {
  const context = await session.browser.newContext();
  const levels = await levelsPage(context);
  const keys = await levels.locator(".pack .mark").evaluateAll((shown, count) => shown.slice(0, count).map((mark) => mark.dataset.level), count);
  await context.close();
  return keys;
}

describe("the board and the pointer", () => {
  test("a mouse click on the board gives it the keyboard and moves nothing", async () => {
    const page = await h.openPage(session);
    await page.locator("#hint").focus();
    const box = await page.locator("#board").boundingBox();
    await page.mouse.click(box.x + box.width - 5, box.y + box.height / 2);
    assert.equal(await page.evaluate(() => document.activeElement.id), "board");
    assert.equal(await h.boardDifference(page, h.bundled), null);
    await h.typeKeys(page, ["d"]);
    assert.equal(await h.boardDifference(page, h.bundled, "d"), null);
    await page.context().close();
  });
});

describe("the daily level and hints", () => {
  // A day before 2027 shows the generate command that made its level then; a later day, corvel-level daily.
  test("a day's level is the file its shown command writes; a win is shared without spoilers", async () => {
    const context = await session.browser.newContext({ permissions: ["clipboard-read", "clipboard-write"] });
    const page = await context.newPage();
    h.watchFaults(session, page);
    for (const [date, shown] of [["2026-12-10", "generate"], ["2027-02-28", "daily"]]) {
      await page.goto(`${session.url}#daily=${date}`);
      await page.waitForFunction((d) => document.getElementById("level-title").textContent.includes(d), date);
      await h.levelSettled(page);
      assert.equal(await page.locator("#level-title").textContent(), `Daily level · ${date} · 6 × 6`);
      const command = await page.locator("#daily-command-text").textContent();
      const [program, name, ...args] = command.split(" ");
      const out = `daily-${date}.dat`;
      assert.deepEqual([program, name, name === "daily" ? args : args[0]], ["corvel-level", shown, name === "daily" ? [date, out] : out]);
      const dir = fs.mkdtempSync(path.join(require("node:os").tmpdir(), "corvel-daily-"));
      execFileSync(process.env.CORVEL_LEVEL_TOOL, [name, ...args.map((word) => (word === out ? path.join(dir, out) : word))], { stdio: "ignore" });
      assert.equal(await h.boardDifference(page, path.join(dir, out)), null, command);
      if (shown === "daily") {
        const keys = solution(path.join(dir, out));
        assert.equal(await playToTheEnd(page, null, keys), `Escaped in ${keys.length} keys · par ${keys.length}`);
        await page.getByRole("button", { name: "Share result" }).click();
        // Sharing is fetched at the first press: the clipboard holds the result once the page says so.
        await page.waitForFunction(() => /^(Result copied|Copy this result):$/.test(document.getElementById("status-text").textContent));
        const shared = await page.evaluate(() => navigator.clipboard.readText());
        assert.equal(shared, `Corvel and the Brugak · daily ${date} · escaped in ${keys.length} keys · par ${keys.length} · no hints · no undo ${session.url}index.html#daily=${date}`);
      }
      fs.rmSync(dir, { recursive: true, force: true });
    }
    await context.close();
  });

  test("a hint's key starts a shortest win; a hint for a position left is never shown; a win after one counts with hints", async () => {
    const context = await session.browser.newContext();
    const page = await context.newPage();
    h.watchFaults(session, page);
    await page.goto(`${session.url}#pack=3`);
    await h.levelSettled(page);
    // Every hint text the page ever shows, to prove that none was about a position already left.
    await page.evaluate(() => {
      window.hintsShown = [];
      new MutationObserver(() => window.hintsShown.push(document.getElementById("hint-text").textContent))
        .observe(document.getElementById("hint-text"), { childList: true, characterData: true, subtree: true });
    });
    const win = solution(packLevel(3));
    const askHint = async () => {
      await page.getByRole("button", { name: "Hint" }).click();
      await page.waitForFunction(() => /^Hint: .+\(/.test(document.getElementById("hint-text").textContent));
      return page.locator("#hint-text").textContent();
    };
    // Asked, then a move of a shortest win before the answer: that answer is dropped.
    await page.getByRole("button", { name: "Hint" }).click();
    await h.typeKeys(page, [win[0]]);
    let played = win[0];
    // Follow the hints to the end: each says one key less, and each key keeps to a shortest win.
    for (let left = win.length - 1; left > 0; --left) {
      const text = await askHint();
      const [, key, length] = /^Hint: (.) \(a shortest win from here takes ([0-9]+) keys\)$/.exec(text) ?? [];
      assert.equal(Number(length), left, text);
      played += key;
      if (left > 1) await h.typeKeys(page, [key]);
      else assert.equal(await playRest(page, key), `Escaped in ${win.length} keys · par ${win.length} · with hints`);
    }
    const shown = await page.evaluate(() => window.hintsShown.filter((t) => t.startsWith("Hint: ") && t !== "Hint: thinking…"));
    assert.equal(shown.length, win.length - 1, shown.join("\n"));
    const levels = await levelsPage(context);
    assert.equal((await marks(levels))[2], `solved in ${win.length} keys · ★ par · ✓ no undo`);
    await context.close();
  });

  test("no way out: the hint says so", async () => {
    // The first waits on level 5 after which the game goes on but no win is left: the level that
    // teaches lock-outs, where a wait at the start walks into one.
    const file = packLevel(5);
    const waits = waitsToLose(file);
    const doomed = [...waits].map((_, k) => waits.slice(0, k + 1)).find((w) => {
      const played = tool("play", file, w, "--json");
      return played.status === "Playing" && !tool("solve", positionFile(file, played.hero, played.monster), "--json").winnable;
    });
    assert.ok(doomed, "waiting on level 5 reaches a lost position before the catch");
    const page = await h.openPage(session, `${session.url}#pack=5`);
    await h.typeKeys(page, [...doomed]);
    await page.getByRole("button", { name: "Hint" }).click();
    await page.waitForFunction(() => document.getElementById("hint-text").textContent.includes("no way out"));
    assert.equal(await page.locator("#hint-text").textContent(), "Hint: there is no way out from here; New Game starts again.");
    await page.context().close();
  });
});

// A level file with its starts moved to [x, y] cells, written where corvel-level can read it.
function positionFile(levelFile, [hx, hy], [mx, my]) {
  const lines = fs.readFileSync(levelFile, "latin1").split("\n");
  lines[1] = `${hx} ${hy}`;
  lines[2] = `${mx} ${my}`;
  const file = path.join(require("node:os").tmpdir(), `corvel-position-${process.pid}.dat`);
  fs.writeFileSync(file, lines.join("\n"), "latin1");
  return file;
}

// Types the last key of a win, closes its box and returns what the page says of it.
async function playRest(page, key) {
  await h.typeKeys(page, [key]);
  await h.readBox(page);
  await h.closeBox(page);
  await page.waitForFunction(() => document.getElementById("result").textContent !== "");
  return page.locator("#result").textContent();
}
