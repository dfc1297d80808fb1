// The player's progress over a browser's storage of limited room: marks kept level by level, an
// earlier version's single record moved into them without losing a mark, and junk left harmless.
import assert from "node:assert/strict";
import { test } from "node:test";

const moduleFile = new URL("../../platform/web/site/progress.js", import.meta.url);

// localStorage as browsers keep it: text under text keys, refused past `room` characters of keys and values.
class Storage {
  constructor(room = Infinity, entries = {}) {
    this.room = room;
    this.items = new Map(Object.entries(entries));
  }
  get length() {
    return this.items.size;
  }
  key(i) {
    return [...this.items.keys()][i] ?? null;
  }
  getItem(name) {
    return this.items.has(name) ? this.items.get(name) : null;
  }
  setItem(name, value) {
    const used = [...this.items].reduce((sum, [k, v]) => sum + (k === name ? 0 : k.length + v.length), 0);
    if (used + name.length + String(value).length > this.room) throw Object.assign(new Error("full"), { name: "QuotaExceededError" });
    this.items.set(name, String(value));
  }
  removeItem(name) {
    this.items.delete(name);
  }
}

// The module as a page starts it, on `storage`: each call a fresh page, which moves the old record on first use.
let pages = 0;
async function pageOn(storage) {
  globalThis.localStorage = storage;
  return (await import(`${moduleFile}?page=${++pages}`)).Progress;
}

const level = (n) => new TextEncoder().encode(`level ${n}\n`);
const mark = (fewestKeys, withoutHints) => ({ fewestKeys, withoutHints });
const merged = (a, b) => (a ? mark(Math.min(a.fewestKeys, b.fewestKeys), a.withoutHints || b.withoutHints) : b);

// An earlier version's record, as [what, its text by the level keys, marks already in entries of their
// own, the marks each level then reads]: every mark moves to its level, merged with what is there,
// and the record goes at once; what is not a level's mark (junk, arrays, __proto__) counts as nothing.
const records = (key) => [
  ["marks, some already won anew", JSON.stringify({
    [key(1)]: mark(40, false), [key(2)]: mark(12, true), [key(3)]: mark(50, true),
    [key(4)]: { fewestKeys: "many", withoutHints: true }, [key(5)]: mark(0, true), [key(6)]: { fewestKeys: 3 }, x: mark(7, true),
  }), { 3: mark(45, false) }, [mark(40, false), mark(12, true), mark(45, true), null, null, null]],
  ["not JSON", '{"x": 1, "y": {"fewestKeys": "many"', { 1: mark(9, false) }, [mark(9, false), null]],
  ["an array", JSON.stringify([mark(3, true)]), {}, [null]],
  ["null", "null", {}, [null]],
  ["__proto__", `{"__proto__": {"fewestKeys": 3, "withoutHints": true}, "${key(1)}": {"fewestKeys": 9, "withoutHints": false}}`, {}, [mark(9, false), null]],
  ["junk in a level's entry", JSON.stringify({ [key(1)]: mark(9, false) }), { 1: "[1, 2]", 2: '{"__proto__": 1' }, [mark(9, false), null]],
];

test("an earlier version's record moves into the levels' entries on first use, and junk stays harmless", async () => {
  const { levelKey } = await pageOn(new Storage());
  const key = (n) => levelKey(level(n));
  for (const [what, text, entries, expected] of records(key)) {
    const storage = new Storage(Infinity, { "corvel-progress": text, "another-site-thing": "kept" });
    for (const [n, entry] of Object.entries(entries)) storage.setItem(`corvel-progress:${key(n)}`, typeof entry === "string" ? entry : JSON.stringify(entry));
    const progress = await pageOn(storage);
    assert.deepEqual(expected.map((_, n) => progress.of(level(n + 1))), expected, what);
    assert.equal(storage.getItem("corvel-progress"), null, what);
    assert.deepEqual({}.fewestKeys, undefined, what);
    // A win after the move merges with the moved mark; another page reads it.
    assert.equal(progress.recordWin(level(1), 20, false), true, what);
    assert.deepEqual((await pageOn(storage)).of(level(1)), merged(expected[0], mark(20, true)), what);
    // Forget takes every mark and leaves what is not the game's.
    assert.equal(progress.forget(), true, what);
    assert.deepEqual(expected.map((_, n) => progress.of(level(n + 1))), expected.map(() => null), what);
    assert.deepEqual([...storage.items], [["another-site-thing", "kept"]], what);
  }
});

test("storage too full to move the old record: no mark is lost, and they move once there is room", async () => {
  const progress0 = await pageOn(new Storage());
  const record = Object.fromEntries(Array.from({ length: 200 }, (_, n) => [progress0.levelKey(level(n)), mark(n + 1, n % 2 === 0)]));
  const text = JSON.stringify(record);
  const expected = Array.from({ length: 200 }, (_, n) => mark(n + 1, n % 2 === 0));
  const read = (progress) => expected.map((_, n) => progress.of(level(n)));
  // Room for the record and a little: a few rounds of moving, each freeing the record's room for
  // the next, until the entries, larger than the record's, fill the room. Room for the record
  // alone: nothing moves, and every mark is read from the record.
  for (const room of [text.length + 2000, text.length + 10]) {
    const storage = new Storage(room, { "corvel-progress": text });
    assert.deepEqual(read(await pageOn(storage)), expected, `room ${room}`);
    assert.deepEqual(read(await pageOn(storage)), expected, `room ${room}, the next page`);
    storage.room = Infinity;
    assert.deepEqual(read(await pageOn(storage)), expected, `room ${room}, then room to spare`);
    assert.equal(storage.getItem("corvel-progress"), null, `room ${room}: the record is gone once all has moved`);
  }
});
