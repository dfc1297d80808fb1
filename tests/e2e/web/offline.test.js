// The site played without a network after one visit: its service worker keeps every file, the level
// file is asked of the network first, a new version waits for the player, and the app's manifest.
// CORVEL_SITE_FOLDER serves the whole suite from a sub-folder of the host, as a site may be put.
"use strict";

const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const crypto = require("node:crypto");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { after, afterEach, before, describe, test } = require("node:test");
const h = require("./harness");

const folder = process.env.CORVEL_SITE_FOLDER || "/";
const { bundled, fixture, newGame } = h;
const TITLE = "Corvel and the Brugak";

const pack = h.packManifest().map(({ file }) => file);
const tool = (...args) => JSON.parse(execFileSync(process.env.CORVEL_LEVEL_TOOL, args, { encoding: "utf8" }));

let session;
before(async () => {
  session = await h.startSession({ folder });
});
after(() => session.close());
// A test that failed with the host out of reach leaves it in reach for the next.
afterEach(() => session.setReachable(true));

// A first visit in a browser that lets the site's worker in: returns once the worker keeps the site
// and serves the page.
async function firstVisit(s = session) {
  const context = await s.browser.newContext({ serviceWorkers: "allow", viewport: { width: 900, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  h.watchFaults(s, page);
  await page.goto(s.url);
  await h.levelSettled(page);
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  return { context, page };
}

// No network for `context`. The browser's offline mode leaves out the service worker's own requests,
// so the site's host goes out of reach too, as it is for a player on a plane.
async function goOffline(context, s = session) {
  await context.setOffline(true);
  s.setReachable(false);
}

async function goOnline(context, s = session) {
  s.setReachable(true);
  await context.setOffline(false);
}

// Whether the page could fetch `name`, as the player's browser would.
const fetches = (page, name) => page.evaluate((n) => fetch(n).then((r) => r.ok, () => false), name);

// Polls `check()` until it gives true: the worker does some of its work after it has answered.
// `what` names it when it never comes.
async function eventually(check, what) {
  const until = Date.now() + 20000;
  while (!(await check())) {
    if (Date.now() > until) throw new Error(`never came: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The site's worker keeps each file's size and SHA-256: a site changed in place as a build would
// change it, `change(root)` writing its files and returning {old name: new name} for those it
// renamed, gets a worker that lists them so, under a new version. Returns the new version.
function rebuild(s, change) {
  const renamed = change(s.root) || {};
  const workerFile = path.join(s.root, "service-worker.js");
  const worker = fs.readFileSync(workerFile, "utf8");
  const [list, listed] = /const files = (\{[^}]*\});/.exec(worker);
  const files = {};
  for (const [name, check] of Object.entries(JSON.parse(listed))) {
    const now = renamed[name] ?? name;
    const bytes = fs.readFileSync(path.join(s.root, now));
    files[now] = check && [bytes.length, crypto.createHash("sha256").update(bytes).digest("hex")];
  }
  const [, oldVersion] = /storePrefix \+ "([0-9a-f]+)"/.exec(worker);
  const newVersion = (oldVersion.startsWith("0") ? "1" : "0").repeat(oldVersion.length);
  fs.writeFileSync(workerFile, worker.replace(list, `const files = ${JSON.stringify(files)};`)
    .replace(`storePrefix + "${oldVersion}"`, `storePrefix + "${newVersion}"`));
  return newVersion;
}

// The page's store of the site (the worker's cache), and the kept copy of `name` in it as bytes.
const stores = (page) => page.evaluate(() => caches.keys());
const keptBytes = (page, name) => page.evaluate(async (n) => {
  const [store] = await caches.keys();
  const kept = await (await caches.open(store)).match(new URL(n, location.href).href);
  return kept ? [...new Uint8Array(await kept.arrayBuffer())] : null;
}, name);

describe("after a first visit, with no network", () => {
  let visit;
  before(async () => {
    visit = await firstVisit();
    await goOffline(visit.context);
  });
  after(async () => {
    await goOnline(visit.context);
    await visit.context.close();
  });

  test("the game reloads and paints its start pixel for pixel as corvel-level render", async () => {
    const { page } = visit;
    await page.reload();
    await h.levelSettled(page);
    assert.equal(await page.title(), TITLE);
    assert.equal(await h.boardDifference(page, bundled), null);
    assert.equal(await h.boxOpen(page), false);
  });

  test("a file that was never part of the site is not there: the network is really gone", async () => {
    fs.writeFileSync(path.join(session.root, "never-kept.txt"), "on the host, never kept\n");
    try {
      assert.equal(await fetches(visit.page, "never-kept.txt"), false);
      assert.equal(await fetches(visit.page, "corvel.css"), true);
    } finally {
      fs.rmSync(path.join(session.root, "never-kept.txt"));
    }
  });

  test("the levels page lists the pack with its pictures, and every pack level plays its start", async () => {
    const { page } = visit;
    await page.goto(session.url + "levels.html");
    await page.waitForSelector("#pack[aria-busy=false]");
    const shown = await page.locator(".pack li").evaluateAll((items) => items.map((li) => li.querySelector("canvas") !== null));
    assert.deepEqual(shown, pack.map(() => true));
    for (const [index, file] of pack.entries()) {
      await page.goto(`${session.url}#pack=${index + 1}`);
      await h.levelSettled(page);
      assert.equal(await h.boardDifference(page, path.join(h.packFolder, file)), null, file);
    }
  });

  test("the daily level is the one its command makes, and a hint comes from the solver", async () => {
    const { page } = visit;
    const date = "2026-12-10";
    await page.goto(`${session.url}#daily=${date}`);
    await page.waitForFunction((d) => document.getElementById("level-title").textContent.includes(d), date);
    await h.levelSettled(page);
    const [, , out, ...options] = (await page.locator("#daily-command-text").textContent()).split(" ");
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "corvel-daily-"));
    try {
      execFileSync(process.env.CORVEL_LEVEL_TOOL, ["generate", path.join(dir, out), ...options], { stdio: "ignore" });
      assert.equal(await h.boardDifference(page, path.join(dir, out)), null);
      const { length } = tool("solve", path.join(dir, out), "--json");
      await page.getByRole("button", { name: "Hint" }).click();
      await page.waitForFunction(() => /^Hint: .+\(/.test(document.getElementById("hint-text").textContent));
      assert.match(await page.locator("#hint-text").textContent(), new RegExp(`^Hint: . \\(a shortest win from here takes ${length} keys\\)$`));
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test("the editor opens the site's level and its worker gives the solver's verdict", async () => {
    const { page } = visit;
    await page.goto(session.url + "editor.html");
    await page.waitForSelector("#verdict[aria-busy=false]", { state: "attached" });
    const { length } = tool("solve", bundled, "--json");
    assert.match(await page.locator("#verdict").textContent(), new RegExp(`^can be won in ${length} keys`));
    assert.equal(await page.locator("#error").isHidden(), true);
  });
});

describe("the level file", () => {
  test("online a replaced file plays at New Game; offline New Game plays the copy fetched last and says why", async () => {
    const { context, page } = await firstVisit();
    session.setLevel("escape-in-one.dat");
    try {
      await newGame(page);
      assert.equal(await h.boardDifference(page, fixture("escape-in-one.dat")), null);
      assert.equal(await h.boxOpen(page), false);
    } finally {
      session.restoreLevel();
    }
    // The copy is written beside the page's reading of it, and done a moment later.
    const replaced = [...fs.readFileSync(fixture("escape-in-one.dat"))];
    await eventually(async () => String(await keptBytes(page, "GameData.dat")) === String(replaced), "the replaced file kept");
    await goOffline(context);
    await newGame(page);
    assert.deepEqual(await h.readBox(page), {
      caption: TITLE, focused: "OK", buttons: ["OK"],
      text: "The site could not be reached, so this game plays the copy of GameData.dat fetched last.",
    });
    await h.closeBox(page);
    assert.equal(await h.boardDifference(page, fixture("escape-in-one.dat")), null);
    // Back online, the site's own file again, and nothing to say.
    await goOnline(context);
    await newGame(page);
    assert.equal(await h.boardDifference(page, bundled), null);
    assert.equal(await h.boxOpen(page), false);
    await context.close();
  });

  test("with no copy kept, offline New Game says the site cannot be reached, not that the file is broken", async () => {
    const page = await h.openPage(session);
    await goOffline(page.context());
    await h.typeKeys(page, ["d"]);
    await h.chooseMenu(page, "File", "New Game");
    const box = await h.readBox(page);
    assert.match(box.text, /^The level cannot be loaded\.\n\nThe site could not be reached: GameData\.dat could not be fetched \(.+\)\.\n\nConnect to the network, then choose New Game from the File menu\.$/);
    assert.doesNotMatch(box.text, /Mend the file/);
    await h.closeBox(page);
    // The game goes on where it was.
    assert.equal(await h.boardDifference(page, bundled, "d"), null);
    await goOnline(page.context());
    await page.context().close();
  });
});

describe("the level file and the browser's store", () => {
  // Offline, New Game plays the copy of the site's level kept before (its own), and the box says why.
  async function offlineNewGamePlaysKeptCopy(context, page) {
    await goOffline(context);
    await newGame(page);
    assert.equal((await h.readBox(page)).text, "The site could not be reached, so this game plays the copy of GameData.dat fetched last.");
    await h.closeBox(page);
    assert.equal(await h.boardDifference(page, bundled), null);
  }

  test("with the store full, a replaced file plays online, and offline the copy kept before", async () => {
    const { context, page } = await firstVisit();
    const cdp = await context.newCDPSession(page);
    const origin = new URL(session.url).origin;
    const { usage } = await page.evaluate(() => navigator.storage.estimate());
    await cdp.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: usage });
    session.setLevel("escape-in-one.dat");
    try {
      await newGame(page);
      assert.equal(await h.boxOpen(page), false);
      assert.equal(await h.boardDifference(page, fixture("escape-in-one.dat")), null);
    } finally {
      session.restoreLevel();
    }
    await offlineNewGamePlaysKeptCopy(context, page);
    await cdp.send("Storage.overrideQuotaForOrigin", { origin });
    await goOnline(context);
    await context.close();
  });

  test("a file over the page's bound is refused as too large, with the worker and without, and the copy kept before stays", async () => {
    const { context, page } = await firstVisit();
    const worker = fs.readFileSync(path.join(session.root, "service-worker.js"), "utf8");
    const bound = Number(/const levelBytesBound = (\d+);/.exec(worker)[1]);
    // Sent without its length, so that only the bytes counted as they come can tell.
    const level = path.join(session.root, "GameData.dat");
    fs.writeFileSync(level, "6 7\n0 0\n5 6\n6 3\n");
    fs.truncateSync(level, bound + 1);
    const tooLarge = "GameData.dat: is over 268,435,456 bytes; the page opens level files of up to 268,435,456 bytes (256 MB)";
    try {
      await h.chooseMenu(page, "File", "New Game");
      assert.ok((await h.readBox(page)).text.includes(`\n\n${tooLarge}\n\n`));
      await h.closeBox(page);
      assert.equal(await h.boardDifference(page, bundled), null);
      // A browser without the worker opens the page on it.
      const plain = await h.openPage(session);
      assert.ok((await h.readBox(plain)).text.includes(`\n\n${tooLarge}\n\n`));
      await plain.context().close();
    } finally {
      session.restoreLevel();
    }
    await offlineNewGamePlaysKeptCopy(context, page);
    await goOnline(context);
    await context.close();
  });
});

// Cuts the store's copy of `name` to its first half, as a write cut short or a failing disk leaves it.
const damageKeptCopy = (page, name) => page.evaluate(async (n) => {
  const [store] = await caches.keys();
  const cache = await caches.open(store);
  const key = new URL(n, location.href).href;
  const kept = await cache.match(key);
  const bytes = await kept.arrayBuffer();
  await cache.put(key, new Response(bytes.slice(0, bytes.byteLength >> 1), kept));
}, name);

describe("a damaged copy in the store", () => {
  const hintComes = async (page) => {
    await page.getByRole("button", { name: "Hint" }).click();
    await page.waitForFunction(() => /^Hint: .+\(/.test(document.getElementById("hint-text").textContent));
  };
  const cases = [
    { file: "corvel.wasm", works: async (page) => assert.equal(await h.boardDifference(page, bundled), null) },
    { file: "corvel-page.js", works: async (page) => assert.equal(await h.boardDifference(page, bundled), null) },
    { file: `levels/${pack[0]}`, address: "#pack=1",
      works: async (page) => assert.equal(await h.boardDifference(page, path.join(h.packFolder, pack[0])), null) },
    { file: "corvel-analysis.wasm", works: hintComes },
  ];
  for (const { file, address = "", works } of cases) {
    test(`${file} is never served so: it is fetched afresh and kept whole again`, async () => {
      const { context, page } = await firstVisit();
      await damageKeptCopy(page, file);
      await page.goto(session.url + address);
      await page.reload();
      await h.levelSettled(page);
      await works(page);
      assert.deepEqual(await keptBytes(page, file), [...fs.readFileSync(path.join(session.root, file))]);
      await context.close();
    });
  }

  test("offline, a damaged pack level is not played: the page says it cannot be fetched", async () => {
    const { context, page } = await firstVisit();
    await damageKeptCopy(page, `levels/${pack[0]}`);
    await goOffline(context);
    await page.goto(session.url + "#pack=1");
    assert.ok((await h.readBox(page)).text.includes("\n\nLevel 1 of the pack: cannot be fetched from the site: it could not be reached\n\n"));
    await goOnline(context);
    await context.close();
  });
});

describe("a piece the page loads later cannot be fetched, as when the site has moved on to a newer version", () => {
  const reload = "could not be fetched from the site; reload the page.";
  const statusLine = (page) => page.locator("#status-text").textContent();
  const hintLine = (page) => page.locator("#hint-text").textContent();
  const hint = (page) => page.getByRole("button", { name: "Hint" }).click();
  const packLevel = (page) => page.goto(session.url + "#pack=1");
  const cases = [
    { piece: "game-hints", act: hint, said: statusLine, text: `The part of the page that gives hints ${reload}` },
    { piece: "copy-text", act: (page) => page.getByRole("button", { name: "Copy link to this level" }).click(),
      said: statusLine, text: `The part of the page that copies links ${reload}` },
    { piece: "play-info", act: packLevel, said: statusLine, text: `The part of the page that shows the level's title and how the game went ${reload}` },
    { piece: "progress", act: packLevel, said: statusLine, text: `The part of the page that keeps your progress ${reload}` },
    { piece: "level-pack", act: packLevel, said: async (page) => (await h.readBox(page)).text.split("\n\n")[1],
      text: `Level 1 of the pack: the part of the page that reads the level pack ${reload.slice(0, -1)}` },
    { piece: "game-analysis", act: hint, said: hintLine, text: `Hint: The part of the page that asks the solver ${reload}` },
    { file: "corvel-analysis.wasm", act: hint, said: hintLine, text: `Hint: The solver ${reload}` },
  ];
  for (const { piece, file: named, act, said, text } of cases) {
    test(`${piece || named}: the player is told in a sentence`, async () => {
      const file = path.join(session.root, named || h.lazyModule(session, piece));
      fs.renameSync(file, `${file}.away`);
      try {
        const page = await h.openPage(session);
        await act(page);
        await page.waitForFunction((expected) => document.body.innerText.includes(expected), text);
        assert.equal(await said(page), text);
        await page.context().close();
      } finally {
        fs.renameSync(`${file}.away`, file);
      }
    });
  }
});

// A PNG's width and height, from its header; null for anything that is not a PNG.
function pngSize(bytes) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (bytes.length < 24 || !bytes.subarray(0, 8).equals(signature) || bytes.toString("latin1", 12, 16) !== "IHDR") return null;
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

describe("the app's manifest", () => {
  for (const name of ["index.html", "levels.html", "editor.html"]) {
    test(`${name} links it; it names the game, stays in the site's folder, and its icons are PNGs of the sizes they claim`, async () => {
      const context = await session.browser.newContext();
      const page = await context.newPage();
      h.watchFaults(session, page);
      await page.goto(session.url + name);
      const address = await page.evaluate(() => document.querySelector("link[rel=manifest]").href);
      await context.close();
      const response = await fetch(address);
      assert.equal(response.headers.get("content-type"), "application/manifest+json");
      const manifest = await response.json();
      assert.deepEqual([manifest.name, manifest.short_name, manifest.display], [TITLE, "Corvel", "standalone"]);
      assert.equal(new URL(manifest.start_url, address).href, session.url);
      assert.equal(new URL(manifest.scope, address).href, session.url);
      assert.deepEqual(manifest.icons.map((i) => i.purpose).sort(), ["any", "any", "maskable"]);
      for (const icon of manifest.icons) {
        const picture = await fetch(new URL(icon.src, address));
        assert.equal(picture.ok, true, icon.src);
        assert.equal(icon.type, "image/png");
        assert.equal(pngSize(Buffer.from(await picture.arrayBuffer())), icon.sizes, icon.src);
      }
      assert.deepEqual([...new Set(manifest.icons.map((i) => i.sizes))].sort(), ["192x192", "512x512"]);
    });
  }
});

// A site of its own for a test that rebuilds it in place: `use(rebuilt)` runs on it, closed after.
async function onASiteOfItsOwn(use) {
  const rebuilt = await h.startSession({ folder });
  try {
    await use(rebuilt);
  } finally {
    await rebuilt.close();
  }
}

// The browser looks for a new version, and `page` offers it.
async function findNewVersion(page) {
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  await page.waitForSelector("#new-version");
}

// The player's choice: the new version takes over, and the page reloads into it.
async function chooseNewVersion(page) {
  await Promise.all([page.waitForEvent("load"), page.getByRole("button", { name: "reload" }).click()]);
  await h.levelSettled(page);
}

describe("a new version of the site", () => {
  test("waits for the player in one line, never reloads a game under them, and its store replaces the old", async () => {
    // Rebuilt in place: one file changed, and the worker's version with it.
    await onASiteOfItsOwn(async (rebuilt) => {
      const { context, page } = await firstVisit(rebuilt);
      const [oldStore] = await stores(page);
      const newVersion = rebuild(rebuilt, (root) => fs.appendFileSync(path.join(root, "corvel.css"), "/* rebuilt */\n"));

      // A game in progress when the browser finds the new version.
      await h.typeKeys(page, ["d"]);
      await page.evaluate(() => (window.stillThisPage = true));
      await findNewVersion(page);
      assert.equal(await page.locator("#new-version").innerText(), "A new version is ready: reload");
      assert.equal(await page.evaluate(() => window.stillThisPage), true);
      assert.equal(await h.boardDifference(page, bundled, "d"), null);
      assert.equal((await stores(page)).length, 2);

      // The old store goes once the page of the old version has.
      await chooseNewVersion(page);
      assert.equal(await page.evaluate(() => window.stillThisPage), undefined);
      const newStore = oldStore.replace(/ [0-9a-f]+$/, ` ${newVersion}`);
      await eventually(async () => String(await stores(page)) === newStore, "the old store dropped");
      assert.equal(await page.locator("#new-version").count(), 0);
      await goOffline(context, rebuilt);
      const style = await page.evaluate(() => fetch("corvel.css").then((r) => r.text()));
      assert.ok(style.endsWith("/* rebuilt */\n"), "offline, the new version's file is served");
      await context.close();
    });
  });

  test("a page started while the new version waits leaves the new version's store whole", async () => {
    await onASiteOfItsOwn(async (rebuilt) => {
      const { context, page } = await firstVisit(rebuilt);
      rebuild(rebuilt, (root) => fs.appendFileSync(path.join(root, "corvel.css"), "/* rebuilt */\n"));
      await findNewVersion(page);
      // The old version serves the reloaded page, which tells it that it has started.
      await page.reload();
      await h.levelSettled(page);
      await page.waitForSelector("#new-version");
      await chooseNewVersion(page);
      // Offline, a file the game page never fetched since comes from the new version's store.
      await goOffline(context, rebuilt);
      assert.equal(await fetches(page, "editor.html"), true);
      await context.close();
    });
  });

  test("a page still on the old version finds the pieces it loads later, and the old store goes with its last page", async () => {
    await onASiteOfItsOwn(async (rebuilt) => {
      const { context, page: taken } = await firstVisit(rebuilt);
      const old = await context.newPage();
      h.watchFaults(rebuilt, old);
      await old.goto(rebuilt.url);
      await h.levelSettled(old);
      // The new version's hints come in a file of a new name, and the old one is gone from the site.
      const oldHints = h.lazyModule(rebuilt, "game-hints");
      const newHints = oldHints.replace(/-[A-Z0-9]+\.js$/, "-REBUILT.js");
      rebuild(rebuilt, (root) => {
        fs.renameSync(path.join(root, oldHints), path.join(root, newHints));
        fs.appendFileSync(path.join(root, newHints), "// rebuilt\n");
        const entry = path.join(root, "corvel-page.js");
        fs.writeFileSync(entry, fs.readFileSync(entry, "utf8").replaceAll(oldHints, newHints));
        return { [oldHints]: newHints };
      });
      await findNewVersion(taken);
      await chooseNewVersion(taken);

      // The old page asks for its first hint after the new version took over.
      await old.getByRole("button", { name: "Hint" }).click();
      await old.waitForFunction(() => /^Hint: .+\(/.test(document.getElementById("hint-text").textContent));
      assert.equal((await stores(taken)).length, 2);

      await old.close();
      await taken.reload();
      await h.levelSettled(taken);
      await eventually(async () => (await stores(taken)).length === 1, "the old store dropped once its page closed");
      await context.close();
    });
  });
});
