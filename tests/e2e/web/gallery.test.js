// The gallery on the site, against the real corvel-server serving the built site beside its API:
// levels two players published, listed newest first in pages, sorted, filtered by size, searched in
// titles and authors, each opening on the game page; and the site with no gallery at its address.
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { after, before, describe, test } = require("node:test");
const h = require("./harness");
const { startGalleryServer } = require("./gallery-server");

const { packLevel, solution } = h;
const packManifest = h.packManifest();
// Levels a page of the gallery shows: a page and a bit are published.
const pageSize = 12;
const publishedCount = pageSize + 2;

// Pack level n is published by Ada (odd n, "Warren n") or Bo (even n, "Burrow n").
const authors = [{ name: "Ada Quill", title: "Warren" }, { name: "Bo Stone", title: "Burrow" }];
const titleOf = (n) => `${authors[(n + 1) % 2].title} ${n}`;

let root;
let gallery;
let browser;
const published = [];  // {n, id, title, author, level}, in the order published
const pageFaults = [];

before(async () => {
  root = h.copySite();
  gallery = await startGalleryServer(root);
  browser = await h.launch();
  const players = await Promise.all(authors.map((a) => gallery.player(a.name)));
  for (let n = 1; n <= publishedCount; ++n) {
    const level = await gallery.publish(players[(n + 1) % 2], packLevel(n), titleOf(n));
    published.push({ n, id: level.id, title: titleOf(n), author: authors[(n + 1) % 2].name, level });
    // The newest first is the order of publishing to the millisecond: no two share one.
    await new Promise((resolve) => setTimeout(resolve, 2));
  }
});
after(async () => {
  await browser?.close();
  await gallery?.close();
  if (root) fs.rmSync(root, { recursive: true, force: true });
  if (pageFaults.length) throw new Error(`the pages refused or failed:\n${pageFaults.slice(0, 10).join("\n")}`);
});

const session = () => ({ browser, url: gallery.url, pageFaults });

async function galleryPage(url = gallery.url, faults = session()) {
  const context = await browser.newContext({ viewport: { width: 900, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(20000);
  h.watchFaults(faults, page);
  await page.goto(url + "gallery.html");
  await settled(page);
  return page;
}
const settled = (page) => page.waitForSelector("#gallery[aria-busy=false]", { state: "attached" });

// The titles the list shows, in order.
const titles = (page) => page.locator("#gallery li strong").allTextContents();
const newestFirst = () => published.map((p) => p.title).reverse();

async function ask(page, { sort = "new", q = "", minSide = "", maxSide = "" } = {}) {
  await page.selectOption("#sort", sort);
  await page.fill("#search", q);
  await page.fill("#min-side", String(minSide));
  await page.fill("#max-side", String(maxSide));
  await page.evaluate(() => document.getElementById("gallery").setAttribute("aria-busy", "true"));
  await page.getByRole("button", { name: "Show" }).click();
  await settled(page);
}

describe("the gallery's list", () => {
  test("shows the newest levels first a page at a time, each with its start, figures and the author's name", async () => {
    const page = await galleryPage();
    assert.deepEqual(await titles(page), newestFirst().slice(0, pageSize));
    assert.equal(await page.locator("#gallery-page-number").textContent(), "Page 1");
    // The README's picture of the gallery.
    await page.screenshot({ path: path.join(path.dirname(h.site), "gallery-page.png") });
    assert.equal(await page.locator("#previous-page").isDisabled(), true);
    // Each level as the pack's manifest knows it, with the picture the game paints of its start.
    const shown = await page.locator("#gallery li").evaluateAll((items) => items.map((li) => ({
      href: li.querySelector("a").getAttribute("href"),
      author: li.querySelector(".author").textContent,
      figures: li.querySelector(".figures").textContent,
      standing: li.querySelector(".standing").textContent,
      mark: li.querySelector(".mark").textContent,
      picture: li.querySelector("canvas") && [li.querySelector("canvas").width, li.querySelector("canvas").height],
    })));
    // A start is painted with whole cells, as many screen pixels each as fit 96 pixels a side.
    const cellOf = (m) => Math.min(h.facts.cellSize, Math.floor((96 - 1) / (Math.max(m.width, m.height) + 2)));
    assert.deepEqual(shown, published.slice().reverse().slice(0, pageSize).map((p) => {
      const m = packManifest[p.n - 1];
      const cell = cellOf(m);
      return {
        href: `index.html#gallery=${p.id}`,
        author: `by ${p.author}`,
        figures: `${m.width} × ${m.height} · par ${m.par} · ${m.traps} trap${m.traps === 1 ? "" : "s"} · lookahead ${p.level.lookahead}`,
        standing: "0 plays, 0 wins · 0 likes, 0 dislikes · rating 1500",
        mark: "not solved yet",
        picture: [(m.width + 2) * cell + 1, (m.height + 2) * cell + 1],
      };
    }));
    await page.getByRole("button", { name: "Next page" }).click();
    await page.waitForFunction(() => document.getElementById("gallery-page-number").textContent === "Page 2");
    assert.deepEqual(await titles(page), newestFirst().slice(pageSize));
    assert.equal(await page.locator("#next-page").isDisabled(), true);
    await page.getByRole("button", { name: "Previous page" }).click();
    await page.waitForFunction(() => document.getElementById("gallery-page-number").textContent === "Page 1");
    assert.deepEqual(await titles(page), newestFirst().slice(0, pageSize));
    await page.context().close();
  });

  test("sorts by plays, likes and rating, filters by size and searches titles and authors", async () => {
    const [player, another] = await Promise.all([gallery.player("Cy Reed"), gallery.player("Di Vale")]);
    // Three levels of the first page: one played most (twice), one liked, one lost (where waiting
    // loses: a loss is a play too, and a game the level won, which raises its rating above the rest).
    const lost = published.slice(3).find((p) => h.waitsToLose(packLevel(p.n), { orNull: true }));
    const [played, liked] = published.slice(3).filter((p) => p !== lost);
    for (const who of [player, another]) await gallery.ok("POST", `levels/${played.id}/results`, { keys: solution(packLevel(played.n)) }, who.token);
    await gallery.ok("PUT", `levels/${liked.id}/vote`, { vote: 1 }, player.token);
    await gallery.ok("POST", `levels/${lost.id}/results`, { keys: h.waitsToLose(packLevel(lost.n)) }, player.token);
    const page = await galleryPage();
    const sideOf = (p) => packManifest[p.n - 1];
    for (const [query, expected] of [
      [{ sort: "plays" }, (shown) => shown[0] === played.title],
      [{ sort: "likes" }, (shown) => shown[0] === liked.title],
      [{ sort: "rating" }, (shown) => shown[0] === lost.title],
      [{ q: "BURROW" }, (shown) => assert.deepEqual(shown, newestFirst().filter((t) => t.startsWith("Burrow"))) ?? true],
      [{ q: "quill" }, (shown) => assert.deepEqual(shown, newestFirst().filter((t) => t.startsWith("Warren"))) ?? true],
      [{ minSide: 4, maxSide: 4 }, (shown) => assert.deepEqual(shown, published.filter((p) => sideOf(p).width === 4 && sideOf(p).height === 4)
        .map((p) => p.title).reverse()) ?? true],
      [{ minSide: 7 }, (shown) => assert.deepEqual(shown, published.filter((p) => Math.min(sideOf(p).width, sideOf(p).height) >= 7)
        .map((p) => p.title).reverse()) ?? true],
    ]) {
      await ask(page, query);
      const shown = await titles(page);
      assert.ok(expected(shown), `${JSON.stringify(query)}: ${shown.join(", ")}`);
    }
    await ask(page, { q: "no such level" });
    assert.equal(await page.locator("#gallery-status").textContent(), "No level matches.");
    await page.context().close();
  });
});

describe("a gallery level on the game page", () => {
  test("opens as index.html#gallery=ID, plays as published, and its win is marked in the gallery", async () => {
    const chosen = published[publishedCount - 3];
    const page = await galleryPage();
    await page.locator("#gallery a", { hasText: chosen.title }).click();
    await h.levelSettled(page);
    assert.equal(new URL(page.url()).hash, `#gallery=${chosen.id}`);
    const m = packManifest[chosen.n - 1];
    assert.equal(await page.locator("#level-title").textContent(), `${chosen.title} · by ${chosen.author} · ${m.width} × ${m.height}`);
    assert.equal(await h.boardDifference(page, packLevel(chosen.n)), null);
    const keys = solution(packLevel(chosen.n));
    await h.typeKeys(page, [...keys]);
    await h.readBox(page);
    await h.closeBox(page);
    await page.waitForFunction(() => document.getElementById("result").textContent !== "");
    assert.equal(await page.locator("#result").textContent(), `Escaped in ${keys.length} keys · par ${m.par}`);
    await page.goto(gallery.url + "gallery.html");
    await settled(page);
    const mark = page.locator("#gallery li", { hasText: chosen.title }).locator(".mark");
    assert.equal(await mark.textContent(), `solved in ${keys.length} keys · ★ par · ✓ no hints · ✓ no undo`);
    await page.context().close();
  });

  test("an id the gallery does not have, or no id at all, gets the refused-level box and the game goes on", async () => {
    const page = await h.openPage(session(), gallery.url);
    await h.assertLinksRefused(page, [
      ["gallery=nosuchlevel", "Level nosuchlevel of the gallery: cannot be fetched: there is no level nosuchlevel"],
      ["gallery=no%20such", "the link: names no level of the gallery: gallery= takes a level's id"],
    ]);
    await page.context().close();
  });
});

describe("the site with no gallery at its address", () => {
  test("the gallery says so in a sentence, and the game plays on", async () => {
    const plain = await h.startSession();
    try {
      const api = `${plain.url}api/v1/`;
      const page = await galleryPage(plain.url, plain);
      const status = page.locator("#gallery-status");
      assert.equal(await status.textContent(), `There is no gallery at ${api}: it answered 404 Not Found, not the gallery's JSON. The levels and the game still play without it.`);
      assert.equal(await page.locator("#gallery li").count(), 0);
      // The host gone as well: the same page says the gallery cannot be reached.
      plain.setReachable(false);
      await ask(page, {});
      assert.equal(await status.textContent(), `The gallery at ${api} cannot be reached: this browser is offline or the server is down. The levels and the game still play without it.`);
      plain.setReachable(true);
      await page.context().close();

      const game = await h.openPage(plain, `${plain.url}#gallery=abc`);
      assert.equal((await h.readBox(game)).text, h.refusedLink(`Level abc of the gallery: cannot be fetched: there is no gallery at ${api}: it answered 404 Not Found, not the gallery's JSON`));
      await h.closeBox(game);
      await h.levelSettled(game);
      assert.equal(await h.boardDifference(game, h.bundled), null);
      await game.context().close();
    } finally {
      await plain.close();
    }
  });
});

// Plays `keys` on the game page to the game's end, closes its box and waits for what the page says.
async function playToTheEnd(page, keys) {
  await h.typeKeys(page, [...keys]);
  await h.readBox(page);
  await h.closeBox(page);
  await page.waitForFunction(() => document.getElementById("result").textContent !== "");
}
// What the gallery said of the game, once it has said more than that it is sending.
async function gallerySaid(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById("gallery-said").textContent), pattern.source);
  return page.locator("#gallery-said").textContent();
}
const leaderboard = (page) => page.locator(".leaderboard tbody tr").evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
async function gamePage(context, id) {
  const page = await context.newPage();
  page.setDefaultTimeout(20000);
  h.watchFaults(session(), page);
  await page.goto(`${gallery.url}index.html#gallery=${id}`);
  await h.levelSettled(page);
  return page;
}
async function sendName(page, name) {
  await page.getByLabel("Your name in the gallery").fill(name);
  await page.getByRole("button", { name: "Send my result" }).click();
}
// A level of the pack that no test published before, where waiting loses, published now by a
// player of the test's own.
let lastPublished = publishedCount + 1;
async function freshLevel(title) {
  let n = lastPublished + 1;
  while (!h.waitsToLose(packLevel(n), { orNull: true })) ++n;
  lastPublished = n;
  const publisher = await gallery.player(`Publisher ${n}`);
  return { n, file: packLevel(n), ...(await gallery.publish(publisher, packLevel(n), title)) };
}
const levelNow = (id) => gallery.ok("GET", `levels/${id}`);

describe("publishing from the editor", () => {
  test("a winnable level is published with its gallery link; one that cannot be won is refused in the checker's words", async () => {
    const context = await browser.newContext({ viewport: { width: 900, height: 900 } });
    const page = await context.newPage();
    h.watchFaults(session(), page);
    const file = packLevel(publishedCount + 1);
    const link = (bytes, name) => `${gallery.url}editor.html#level=${bytes.toString("base64url")}&name=${encodeURIComponent(name)}`;
    await page.goto(link(fs.readFileSync(file), "mine.dat"));
    await page.waitForSelector("#verdict[aria-busy=false]", { state: "attached" });
    await page.getByRole("button", { name: "Publish…" }).click();
    await page.getByLabel("Your player name").fill("Gil Hart");
    await page.getByLabel("Title").fill("  Editor's warren ");
    await page.getByRole("button", { name: "Publish", exact: true }).click();
    const status = page.locator("#publish-status");
    await page.waitForFunction(() => document.getElementById("publish-status").textContent.includes("gallery,"));
    const [found] = (await gallery.ok("GET", "levels?q=editor%27s")).levels;
    assert.equal(await status.textContent(), `“Editor's warren” is in the gallery, par ${packManifest[publishedCount].par}: ${gallery.url}index.html#gallery=${found.id}`);
    assert.equal(found.authorName, "Gil Hart");

    // The player is known now: only the title is asked.
    const walled = h.fixture("walled-in.dat");
    await page.goto(link(fs.readFileSync(walled), "walled.dat"));
    await page.waitForSelector("#verdict[aria-busy=false]", { state: "attached" });
    await page.getByRole("button", { name: "Publish…" }).click();
    assert.equal(await page.getByLabel("Your player name").isVisible(), false);
    await page.getByLabel("Title").fill("Walled");
    await page.getByRole("button", { name: "Publish", exact: true }).click();
    await page.waitForFunction(() => document.getElementById("publish-status").textContent.startsWith("The gallery refused"));
    const refusal = await gallery.call("POST", "levels", { level: fs.readFileSync(walled).toString("base64url"), title: "Walled" },
      (await gallery.player("Checker")).token);
    assert.equal(refusal.status, 422);
    assert.equal(await status.textContent(), `The gallery refused the level: ${refusal.body.error}.`);

    // The player's own page: their level, deleted only once they confirm it.
    await page.goto(gallery.url + "gallery.html");
    await page.getByRole("link", { name: "Gil Hart", exact: true }).click();
    await page.waitForSelector("#player-figures:not([hidden])");
    assert.equal(await page.locator("h1").textContent(), "Gil Hart");
    assert.equal(await page.locator("#player-figures").textContent(), "Rating 1500 · 1 level published · 0 wins");
    assert.equal(await page.locator("#player-levels-caption").textContent(), "My levels");
    const row = page.locator("#player-levels li", { hasText: "Editor's warren" });
    for (const answer of ["Keep", "Delete"]) {
      await row.getByRole("button", { name: "Delete Editor's warren" }).click();
      await page.locator("#delete-box").getByRole("button", { name: answer, exact: true }).click();
      if (answer === "Keep") assert.equal((await gallery.call("GET", `levels/${found.id}`)).status, 200);
    }
    await page.waitForFunction(() => document.getElementById("player-status").textContent === "“Editor's warren” is deleted.");
    assert.equal(await row.count(), 0);
    assert.equal((await gallery.call("GET", `levels/${found.id}`)).status, 404);
    // Forgetting the player here, once asked, leaves this browser without their token.
    await page.getByRole("button", { name: "Forget me in this browser" }).click();
    await page.locator("#forget-player-box").getByRole("button", { name: "Forget me" }).click();
    await page.waitForFunction(() => document.getElementById("player-status").textContent === "This browser no longer knows you.");
    assert.equal(await page.evaluate(() => localStorage.getItem("corvel-gallery-player")), null);
    await context.close();
  });
});

describe("results at a game's end", () => {
  test("a win ranks first at par, a second player's longer win second; a loss is recorded; like and report", async () => {
    const level = await freshLevel("Race");
    const par = packManifest[level.n - 1].par;
    const first = await browser.newContext();
    const hal = await gamePage(first, level.id);
    await playToTheEnd(hal, h.solution(level.file));
    await sendName(hal, "Hal Moss");
    assert.match(await gallerySaid(hal, /^Rank/), new RegExp(`^Rank 1 in the gallery · ${par} keys · par ${par} · your rating [0-9]+$`));
    assert.deepEqual(await leaderboard(hal), [["1", "Hal Moss (you)", String(par)]]);
    await first.close();

    const second = await browser.newContext();
    const ivy = await gamePage(second, level.id);
    await playToTheEnd(ivy, h.longerWin(level.file));
    await sendName(ivy, "Ivy Lund");
    assert.match(await gallerySaid(ivy, /^Rank/), new RegExp(`^Rank 2 in the gallery · ${par + 1} keys · par ${par} · your rating [0-9]+$`));
    assert.deepEqual(await leaderboard(ivy), [["1", "Hal Moss", String(par)], ["2", "Ivy Lund (you)", String(par + 1)]]);
    // The README's picture of a leaderboard.
    await ivy.screenshot({ path: path.join(path.dirname(h.site), "gallery-leaderboard.png"), fullPage: true });

    await ivy.getByRole("button", { name: "Like", exact: true }).click();
    await ivy.getByText("You like this level.").waitFor();
    await ivy.getByRole("button", { name: "Report…" }).click();
    await ivy.getByLabel("Why should a moderator look at this level?").fill("Its title promises a race");
    await ivy.getByRole("button", { name: "Send report" }).click();
    await ivy.getByText("Thank you: a moderator will look at this level.").waitFor();

    await h.newGame(ivy);
    const waits = h.waitsToLose(level.file);
    await playToTheEnd(ivy, waits);
    assert.match(await gallerySaid(ivy, /^A loss/), new RegExp(`^A loss after ${waits.length} keys? is recorded · your rating [0-9]+$`));
    const now = await levelNow(level.id);
    assert.deepEqual([now.plays, now.wins, now.likes], [3, 2, 1]);
    assert.match(gallery.admin("reported"), /Its title promises a race/);
    await second.close();
  });

  test("a win after an undo sends the line of play that stands, with the undo it used", async () => {
    const level = await freshLevel("Second thoughts");
    const par = packManifest[level.n - 1].par;
    const keys = h.solution(level.file);
    const context = await browser.newContext();
    const page = await gamePage(context, level.id);
    // A first step taken back: the gallery plays again the keys that stand, never the one undone.
    await h.typeKeys(page, [keys[0], "u"]);
    assert.equal(await page.locator("#key-count").textContent(), `keys 0 · par ${par}`);
    await playToTheEnd(page, keys);
    assert.equal(await page.locator("#result").textContent(), `Escaped in ${keys.length} keys · par ${par} · with undo`);
    await sendName(page, "Lee Undo");
    assert.match(await gallerySaid(page, /^Rank/), new RegExp(`^Rank 1 in the gallery · ${keys.length} keys · par ${par} · your rating [0-9]+$`));
    const best = (await gallery.ok("GET", `levels/${level.id}/leaderboard`)).entries;
    assert.deepEqual(best.map((e) => [e.name, e.keys, e.hints, e.undo]), [["Lee Undo", keys.length, false, true]]);
    await context.close();
  });

  test("the day's level gets the day's leaderboard, and the shared result its rank", async () => {
    const day = new Date().toISOString().slice(0, 10);
    const file = path.join(root, `daily-${day}.dat`);
    fs.writeFileSync(file, Buffer.from((await gallery.ok("GET", `daily/${day}`)).level, "base64url"));
    const keys = h.solution(file);
    const context = await browser.newContext({ permissions: ["clipboard-read", "clipboard-write"] });
    const page = await context.newPage();
    h.watchFaults(session(), page);
    await page.goto(`${gallery.url}index.html#daily=${day}`);
    await page.waitForFunction((d) => document.getElementById("level-title").textContent.includes(d), day);
    await h.levelSettled(page);
    await playToTheEnd(page, keys);
    await sendName(page, "Kim Day");
    assert.match(await gallerySaid(page, /^Rank/), new RegExp(`^Rank 1 in the gallery · ${keys.length} keys · par ${keys.length} · your rating [0-9]+$`));
    assert.deepEqual(await leaderboard(page), [["1", "Kim Day (you)", String(keys.length)]]);
    assert.deepEqual((await gallery.ok("GET", `daily/${day}/leaderboard`)).entries.map((e) => [e.rank, e.name, e.keys]), [[1, "Kim Day", keys.length]]);
    await page.getByRole("button", { name: "Share result" }).click();
    await page.waitForFunction(() => /^(Result copied|Copy this result):$/.test(document.getElementById("status-text").textContent));
    assert.match(await page.evaluate(() => navigator.clipboard.readText()), new RegExp(` · no hints · no undo · rank 1 ${gallery.url}index.html#daily=${day}$`));
    await context.close();
  });

  test("a result finished offline is kept, sent once the network returns, and a lost answer is not counted twice", async () => {
    const level = await freshLevel("Offline");
    const context = await browser.newContext();
    const page = await gamePage(context, level.id);
    const waits = h.waitsToLose(level.file);
    await playToTheEnd(page, waits);
    await sendName(page, "Jo Park");
    await gallerySaid(page, /^A loss/);

    await context.setOffline(true);
    await h.newGame(page);
    await playToTheEnd(page, h.solution(level.file));
    assert.match(await gallerySaid(page, /kept/), /^Your result is kept in this browser and goes to the gallery once it can be reached/);
    assert.equal((await levelNow(level.id)).plays, 1);
    await context.setOffline(false);
    assert.match(await gallerySaid(page, /^Rank/), /^Rank 1 in the gallery/);
    assert.deepEqual([(await levelNow(level.id)).plays, (await levelNow(level.id)).wins], [2, 1]);

    // The server takes the next result, but its answer never reaches the page: it is kept, and sent
    // again under the same key when the network is back, and the server counts it once.
    const results = `${gallery.url}api/v1/levels/${level.id}/results`;
    await page.route(results, async (route) => {
      await route.fetch();
      await route.abort("connectionreset");
    });
    await h.newGame(page);
    await playToTheEnd(page, h.solution(level.file));
    await gallerySaid(page, /kept/);
    assert.equal((await levelNow(level.id)).plays, 3);
    await page.unroute(results);
    await page.evaluate(() => dispatchEvent(new Event("online")));
    await gallerySaid(page, /^Rank/);
    assert.equal((await levelNow(level.id)).plays, 3);
    // Nothing waits any more: a new visit sends nothing.
    await page.reload();
    await h.levelSettled(page);
    assert.equal(await page.evaluate(() => localStorage.getItem("corvel-gallery-outbox")), null);
    assert.equal((await levelNow(level.id)).plays, 3);

    // A gallery level opened before plays offline; one never opened is refused in a sentence.
    await page.evaluate((id) => (location.hash = `gallery=${id}`), published[0].id);
    await page.waitForFunction((t) => document.getElementById("level-title").textContent.startsWith(t), published[0].title);
    await h.levelSettled(page);
    await context.setOffline(true);
    await page.evaluate((id) => (location.hash = `gallery=${id}`), level.id);
    await page.waitForFunction(() => document.getElementById("level-title").textContent.startsWith("Offline"));
    await h.levelSettled(page);
    assert.equal(await h.boardDifference(page, level.file), null);
    await page.evaluate((id) => (location.hash = `gallery=${id}`), published[1].id);
    assert.equal((await h.readBox(page)).text, h.refusedLink(`Level ${published[1].id} of the gallery: cannot be fetched: ` +
      `the gallery at ${gallery.url}api/v1/ cannot be reached: this browser is offline or the server is down`));
    await h.closeBox(page);
    await context.setOffline(false);
    await context.close();
  });
});
