// Undo, redo and restart around the window, by keys and buttons, each checked against corvel-level's
// picture of the line of play it should leave; the count of keys, New Game after a loss, and the
// marks a win with and without undo leaves.
"use strict";

const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const { after, before, describe, test } = require("node:test");
const h = require("./harness");

// Ten cells in a row: Corvel at the left with the exit just off it, the Brugak at the right. "a"
// escapes, a third "d" runs into the Brugak, "w" is a wall and passes no turn.
const corridor = "corridor.dat";

let session;
before(async () => {
  session = await h.startSession();
  session.setLevel(corridor);
});
after(() => {
  session.restoreLevel();
  return session.close();
});

// A key, or a click on the control "#id"; "box" closes the end box the step before opened.
async function step(page, what) {
  if (what === "box") return h.closeBox(page);
  if (what.startsWith("#")) return h.afterRepaint(page, () => page.click(what));
  return h.press(page, what);
}

describe("undo, redo and restart", () => {
  // [what, steps, the line of play they leave]
  const cases = [
    ["undo after a move", ["d", "d", "Control+z"], "d"],
    ["undo after a wall bump, which was no turn", ["d", "w", "u"], ""],
    ["undo after a loss", ["d", "d", "d", "box", "Backspace"], "dd"],
    ["undo after a win", ["a", "box", "u"], ""],
    ["redo", ["d", "f", "u", "u", "Control+y"], "d"],
    ["redo by Ctrl+Shift+Z", ["d", "Control+z", "Control+Shift+Z"], "d"],
    ["restart", ["d", "f", "r"], ""],
    ["restart, then redo", ["d", "f", "r", "Control+y", "Control+y"], "df"],
    ["restart after a loss", ["d", "d", "d", "box", "r"], ""],
    ["the buttons", ["d", "f", "#undo", "#undo", "#redo", "d", "#restart", "#redo"], "d"],
  ];
  for (const [what, steps, line] of cases) {
    test(`${what} leaves the board and the count of ${JSON.stringify(line)}`, async () => {
      const page = await h.openPage(session);
      for (const s of steps) await step(page, s);
      assert.equal(await h.boxOpen(page), false);
      assert.equal(await h.boardDifference(page, h.fixture(corridor), line), null);
      assert.equal(await page.locator("#key-count").textContent(), `keys ${line.length}`);
      assert.deepEqual([await page.locator("#undo").isDisabled(), await page.locator("#lost").isHidden()], [line === "", true]);
      await page.context().close();
    });
  }

  test("a turn played after an undo leaves nothing to redo", async () => {
    const page = await h.openPage(session);
    for (const s of ["d", "u", "f"]) await step(page, s);
    assert.equal(await page.locator("#redo").isDisabled(), true);
    await page.keyboard.press("Control+y");
    assert.equal(await h.boardDifference(page, h.fixture(corridor), "f"), null);
    await page.context().close();
  });

  test("a game undone from its end ends again with its box", async () => {
    const page = await h.openPage(session);
    for (const s of ["a", "box", "u", "Control+y"]) await step(page, s);
    assert.equal((await h.readBox(page)).caption, "Congratulations!");
    await page.context().close();
  });
});

describe("after a loss", () => {
  test("the keys that ended it and a New Game button, which starts the level again", async () => {
    const page = await h.openPage(session);
    for (const s of ["d", "w", "d", "d", "box"]) await step(page, s);
    assert.equal(await page.locator("#lost").isVisible(), true);
    assert.equal(await page.locator("#lost-keys").textContent(), "ddd");
    await h.afterRepaint(page, () => page.getByRole("button", { name: "New Game", exact: true }).click());
    await h.levelSettled(page);
    assert.equal(await h.boardDifference(page, h.fixture(corridor)), null);
    assert.deepEqual([await page.locator("#lost").isHidden(), await page.locator("#key-count").textContent()], [true, "keys 0"]);
    await page.context().close();
  });
});

describe("the keys are named where they play", () => {
  test("the game page names its keys and the page's own", async () => {
    const page = await h.openPage(session);
    const named = await page.locator("#keys-named").textContent();
    for (const key of [...h.facts.moves.map((move) => move.key), h.facts.waitKey, "Ctrl+Z", "Ctrl+Y", "r restarts"]) assert.ok(named.includes(key), named);
    await page.context().close();
  });
});

describe("a pack level's count and marks", () => {
  const [first] = h.packManifest();
  const { par } = first;
  const keys = JSON.parse(execFileSync(process.env.CORVEL_LEVEL_TOOL, ["solve", first.path, "--json"], { encoding: "utf8" })).keys;

  test("counts keys beside par, and a win after an undo says so and is not marked as without", async () => {
    const context = await session.browser.newContext();
    const page = await context.newPage();
    h.watchFaults(session, page);
    await page.goto(`${session.url}#pack=1`);
    await h.levelSettled(page);
    await h.press(page, keys[0]);
    assert.equal(await page.locator("#key-count").textContent(), `keys 1 · par ${par}`);
    await h.press(page, "u");
    assert.equal(await page.locator("#key-count").textContent(), `keys 0 · par ${par}`);
    await h.typeKeys(page, [...keys]);
    await h.closeBox(page);
    await page.waitForFunction(() => document.getElementById("result").textContent !== "");
    assert.equal(await page.locator("#result").textContent(), `Escaped in ${keys.length} keys · par ${par} · with undo`);
    await page.goto(session.url + "levels.html");
    await page.waitForSelector("#pack[aria-busy=false]");
    assert.equal(await page.locator(".pack .mark").first().textContent(), `solved in ${keys.length} keys · ★ par · ✓ no hints`);
    await context.close();
  });
});

describe("the page's marks around the board", () => {
  // [level, where the exit lies: beside the board on a side, on a cell of it, or nowhere near]
  const exits = [
    [corridor, "left", { x: -1, y: 0 }],
    ["escape-in-one.dat", "on", { x: 1, y: 0 }],
    ["caught-on-waiting.dat", null, null],
    [null, "top", { x: 5, y: -1 }],
  ];
  for (const [level, side, exit] of exits) {
    test(`the exit of ${level ?? "the site's level"} is marked ${side ?? "nowhere"}`, async () => {
      if (level) session.setLevel(level);
      else session.restoreLevel();
      try {
        const page = await h.openPage(session, session.url, { viewport: { width: 800, height: 900 } });
        const { mark, board, cell } = await page.evaluate((cellSize) => {
          const canvas = document.getElementById("board");
          const box = canvas.getBoundingClientRect();
          const marked = document.getElementById("exit-mark");
          return { mark: marked.hidden ? null : marked.getBoundingClientRect().toJSON(), board: box.toJSON(), cell: (box.width / canvas.width) * cellSize };
        }, h.facts.cellSize);
        if (!side) assert.equal(mark, null);
        else {
          const near = (a, b) => Math.abs(a - b) < 1;
          const cellLeft = board.left + exit.x * cell;
          const wall = cell / h.facts.cellSize;
          // Beside the board the mark runs along the exit's cell, outside the board and its wall; on
          // the board, it rings the cell.
          const across = {
            left: mark.right <= board.left + 0.5, right: mark.left >= cellLeft + wall - 0.5, top: mark.bottom <= board.top + 0.5, on: near(mark.left, cellLeft),
          }[side];
          const along = side === "top" ? near(mark.left, cellLeft) : near(mark.top, board.top + exit.y * cell);
          assert.deepEqual([across, along], [true, true], JSON.stringify({ mark, board, cell }));
        }
        assert.equal(await h.boardDifference(page, level ? h.fixture(level) : h.bundled), null);
        await page.context().close();
      } finally {
        session.setLevel(corridor);
      }
    });
  }

  test("the Brugak's steps are drawn over the board only when asked for, and the board stays the game's", async () => {
    const page = await h.openPage(session);
    assert.equal(await page.locator("#brugak-steps").isHidden(), true);
    await page.getByLabel("Show the Brugak's steps").check();
    await h.press(page, "d");
    // The Brugak went from the tenth cell to the ninth, then the eighth: drawn there and nowhere else.
    const drawn = await page.evaluate((cellSize) => {
      const steps = document.getElementById("brugak-steps");
      const cell = (steps.width / document.getElementById("board").width) * cellSize;
      const at = (x) => steps.getContext("2d").getImageData(Math.round((x + 0.5) * cell), Math.round(0.5 * cell), 1, 1).data[3] > 0;
      return [8.5, 8, 7.5, 6, 3].map(at);
    }, h.facts.cellSize);
    assert.deepEqual(drawn, [true, true, true, false, false]);
    assert.equal(await h.boardDifference(page, h.fixture(corridor), "d"), null);
    await page.getByLabel("Show the Brugak's steps").uncheck();
    assert.equal(await page.locator("#brugak-steps").isHidden(), true);
    await page.context().close();
  });
});

describe("every control in view", () => {
  // [screen, pack level]: the board at the largest whole scale that leaves the window's controls and
  // the buttons below it on the screen.
  const screens = [
    ["a 1024 x 768 window", { viewport: { width: 1024, height: 768 } }, 25],
    ["a 1366 x 768 laptop", { viewport: { width: 1366, height: 768 } }, 25],
    ["a 390 x 844 phone", { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, 25],
    ["a 1280 x 1000 desktop", { viewport: { width: 1280, height: 1000 } }, 30],
  ];
  for (const [name, options, level] of screens) {
    test(`${name}: level ${level}'s undo and hint buttons are on the screen`, async () => {
      const page = await h.openPage(session, `${session.url}#pack=${level}`, options);
      await page.waitForFunction(() => !document.getElementById("level-title").hidden);
      const bottoms = await page.evaluate(() => ["undo", "hint", "board"].map((id) => document.getElementById(id).getBoundingClientRect().bottom));
      assert.ok(bottoms.every((bottom) => bottom <= options.viewport.height), `${bottoms} on ${options.viewport.height}`);
      await page.context().close();
    });
  }
});
