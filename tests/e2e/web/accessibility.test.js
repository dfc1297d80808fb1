// Every page of the site against axe-core's WCAG 2.2 AA rules, as a player meets it: at its start,
// with a box open, and after a game's end with the gallery's answer shown; the real corvel-server
// serves the site, so that the gallery's pages have levels, a leaderboard and a player to show.
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { after, before, test } = require("node:test");
const h = require("./harness");
const { startGalleryServer } = require("./gallery-server");

const packages = process.env.CORVEL_WEB_PACKAGES || path.resolve(__dirname, "../../../build/web/tests/e2e/web");
const { default: AxeBuilder } = require(require.resolve("@axe-core/playwright", { paths: [packages] }));
const tags = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"];

let root;
let gallery;
let browser;
let level;
const pageFaults = [];
const session = () => ({ browser, url: gallery.url, pageFaults });

before(async () => {
  root = h.copySite();
  gallery = await startGalleryServer(root);
  browser = await h.launch();
  level = await gallery.publish(await gallery.player("Ada Quill"), h.packLevel(2), "Little warren");
});
after(async () => {
  await browser?.close();
  await gallery?.close();
  if (root) fs.rmSync(root, { recursive: true, force: true });
  if (pageFaults.length) throw new Error(`the pages refused or failed:\n${pageFaults.slice(0, 10).join("\n")}`);
});

// axe's violations on the page as it stands, each as "rule: the first elements it names".
async function violations(page) {
  const { violations: found } = await new AxeBuilder({ page }).withTags(tags).analyze();
  return found.map((v) => `${v.id}: ${v.help} (${v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(", ")})`);
}

async function open(context, address, ready) {
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  h.watchFaults(session(), page);
  await page.goto(gallery.url + address);
  await page.waitForSelector(ready, { state: "attached" });
  return page;
}

// Each page: where it is, what says it is ready, and how a box is opened on it (the gallery page has none).
const pages = [
  ["the game page", "index.html", "#board[aria-busy=false]", (page) => h.chooseMenu(page, "Help", "Instructions"), "dialog#message[open]"],
  ["the levels page", "levels.html", "#pack[aria-busy=false]", (page) => page.getByRole("button", { name: "Forget my progress" }).click(), "#forget-box[open]"],
  ["the gallery page", "gallery.html", "#gallery[aria-busy=false]", null, null],
  ["the player page", "player.html", "#player-figures:not([hidden])", (page) => page.getByRole("button", { name: "Forget me in this browser" }).click(), "#forget-player-box[open]"],
  ["the editor", "editor.html", "#verdict[aria-busy=false]", (page) => page.getByRole("button", { name: "Publish…" }).click(), "#publish-box[open]"],
];

for (const [name, address, ready, openBox, boxOpen] of pages) {
  test(`${name} has no violation at its start${openBox ? " or with a box open" : ""}`, async () => {
    const context = await browser.newContext({ viewport: { width: 900, height: 900 } });
    // A player this browser knows: the gallery page links to their page, which offers to forget them.
    await context.addInitScript((kept) => localStorage.setItem("corvel-gallery-player", kept), JSON.stringify(await gallery.player("Bo Stone")));
    const page = await open(context, address, ready);
    assert.deepEqual(await violations(page), []);
    if (openBox) {
      await openBox(page);
      await page.waitForSelector(boxOpen);
      assert.deepEqual(await violations(page), []);
    }
    await context.close();
  });
}

test("the game page has no violation after a game's end, with the gallery's answer and leaderboard shown", async () => {
  const context = await browser.newContext({ viewport: { width: 900, height: 900 } });
  const page = await open(context, `index.html#gallery=${level.id}`, "#board[aria-busy=false]");
  await h.typeKeys(page, [...h.solution(h.packLevel(2))]);
  await h.readBox(page);
  assert.deepEqual(await violations(page), []);
  await h.closeBox(page);
  await page.getByLabel("Your name in the gallery").fill("Cy Reed");
  await page.getByRole("button", { name: "Send my result" }).click();
  await page.waitForSelector(".leaderboard");
  assert.deepEqual(await violations(page), []);
  await context.close();
});

// Presses Tab until `selector` has the keyboard, as a player who cannot point would; at most 40 times.
async function tabTo(page, selector) {
  for (let presses = 0; presses < 40; ++presses) {
    if (await page.evaluate((s) => document.activeElement?.matches(s), selector)) return;
    await page.keyboard.press("Tab");
  }
  throw new Error(`Tab never reached ${selector}`);
}

test("a gallery level found, played and its result sent by keyboard alone, the live region saying each turn", async () => {
  const file = h.packLevel(3);
  await gallery.publish(await gallery.player("Eli Tabb"), file, "Keyboard warren");
  const context = await browser.newContext({ viewport: { width: 900, height: 900 } });
  const page = await open(context, "gallery.html", "#gallery[aria-busy=false]");
  await tabTo(page, "#search");
  await page.keyboard.type("keyboard");
  await page.evaluate(() => document.getElementById("gallery").setAttribute("aria-busy", "true"));
  await page.keyboard.press("Enter");
  await page.waitForSelector("#gallery[aria-busy=false]");
  await tabTo(page, "#gallery a");
  await page.keyboard.press("Enter");
  await page.waitForURL(/#gallery=/);
  await h.levelSettled(page);

  const keys = h.solution(file);
  for (let turn = 1; turn <= keys.length; ++turn) {
    await h.press(page, keys[turn - 1]);
    const played = h.levelTool("play", file, keys.slice(0, turn), "--json");
    const words = await page.locator("#board-words").textContent();
    assert.ok(words.startsWith(`Corvel at (${played.hero.join(", ")}), the Brugak at (${played.monster.join(", ")})`), words);
    if (played.status === "Playing") assert.ok(words.endsWith(` The exit is ${h.stepsToExit(file, played.hero)} step${h.stepsToExit(file, played.hero) === 1 ? "" : "s"} away through open sides.`), words);
    else assert.ok(words.endsWith(" Corvel has escaped."), words);
  }
  await h.readBox(page);
  await page.keyboard.press("Enter");
  await tabTo(page, ".gallery-name input");
  await page.keyboard.type("Dee Keys");
  await page.keyboard.press("Enter");
  await page.waitForSelector(".leaderboard");
  assert.match(await page.locator("#gallery-said").textContent(), new RegExp(`^Rank 1 in the gallery · ${keys.length} keys · par ${keys.length}`));
  await context.close();
});
