// corvel-level link writes in C++ the links the game page writes and reads in JavaScript: the two
// must agree byte for byte, and on the largest level a link carries.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, test } from "node:test";
import { webModule } from "./web-modules.mjs";

const LevelLink = await webModule("shared/level-link.js");

const tool = process.env.CORVEL_LEVEL_TOOL;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "corvel-link-"));
after(() => fs.rmSync(scratch, { recursive: true, force: true }));

function toolLink(bytes, ...options) {
  if (!tool || !fs.existsSync(tool)) throw new Error(`CORVEL_LEVEL_TOOL (${tool}) is not built: build the dev preset first`);
  const file = path.join(scratch, "level.dat");
  fs.writeFileSync(file, bytes);
  return spawnSync(tool, ["link", file, ...options], { encoding: "utf8", maxBuffer: 8 * 1024 * 1024 });
}

const level = new TextEncoder().encode("2 1\n0 0\n1 0\n-1 0\n12\n4\n");
// After the cells, every byte value: the game reads no further, and the link carries them all.
const withNotes = (length) => Uint8Array.from([...level, ...Array.from({ length }, (_, i) => i % 256)]);

test("the tool's link is the page's own fragment of the same bytes and name, and reads back as them", () => {
  const names = ["GameData.dat", "a level & more=%.dat", "niveau é€.dat", "line\nbreak\u001b[31m", "Az09-_.!~*'()", ""];
  for (const [length, name] of [[0, names[0]], [1, names[1]], [2, names[2]], [256, names[3]], [257, names[4]], [3, names[5]]]) {
    const bytes = withNotes(length);
    const made = toolLink(bytes, "--name", name, "--site", "");
    assert.equal(made.status, 0, made.stderr);
    const fragment = made.stdout.trimEnd();
    assert.equal(fragment, LevelLink.fragment(name, bytes), `${length} bytes named ${JSON.stringify(name)}`);
    const read = LevelLink.parse(fragment);
    assert.deepEqual([read.bytes, read.fault], [bytes, null]);
  }
});

test("a link opens as its file's name by default, on the page beside it", () => {
  const made = toolLink(level);
  assert.equal(made.stdout, "index.html" + LevelLink.fragment("level.dat", level) + "\n");
});

test("the tool and the page give a link to the same largest level, and none to a byte more", () => {
  const refused = toolLink(withNotes(3 * 1024 * 1024));
  const bound = Number(/which carries ([0-9]+) bytes at most/.exec(refused.stderr)?.[1]);
  assert.ok(bound > level.length, refused.stderr);
  const largest = withNotes(bound - level.length);
  assert.equal(toolLink(largest, "--site", "").stdout.trimEnd(), LevelLink.fragment("level.dat", largest));
  const over = withNotes(bound - level.length + 1);
  assert.equal(LevelLink.fragment("level.dat", over), null);
  assert.equal(toolLink(over).status, 1);
});
