// The player's progress, kept in this browser (IndexedDB): for each level won, the fewest keys of
// a win and whether it was ever won without hints. Levels are known by their bytes, so a changed
// pack never marks the wrong level. Each level's mark is a record of its own: a page reads only the
// marks it shows, however many there are, and a win reads and writes its level's mark in one
// transaction, so that tabs winning at once each keep their win. Storage refused or full costs the
// player only the record.

const databaseName = "corvel-progress";
const marksStore = "marks";  // a level's key -> {fewestKeys, withoutHints}
// Earlier versions kept every mark in one localStorage record of this name; its marks move into
// the database when a page first opens it.
const oneRecord = "corvel-progress";

// A level's key: its length and two 32-bit FNV-1a hashes of its bytes.
export function levelKey(bytes) {
  let a = 0x811c9dc5;
  let b = 0x01000193 ^ bytes.length;
  for (const byte of bytes) {
    a = Math.imul(a ^ byte, 0x01000193) >>> 0;
    b = Math.imul(b ^ byte, 0x5bd1e995) >>> 0;
  }
  return `${bytes.length}-${a.toString(16)}-${b.toString(16)}`;
}
const isLevelKey = (key) => /^[0-9]+-[0-9a-f]{1,8}-[0-9a-f]{1,8}$/.test(key);

// A stored mark as one of ours; anything else (junk, not ours) counts as nothing.
const markOf = (e) => (e && Number.isSafeInteger(e.fewestKeys) && e.fewestKeys > 0 && typeof e.withoutHints === "boolean"
  ? { fewestKeys: e.fewestKeys, withoutHints: e.withoutHints } : null);
// Two marks of one level as one: the fewer keys, and without hints if either was. Either may be null.
const merged = (a, b) => (!a || !b ? a || b : {
  fewestKeys: Math.min(a.fewestKeys, b.fewestKeys),
  withoutHints: a.withoutHints || b.withoutHints,
});

// The database, or null when the browser keeps nothing.
function openDatabase() {
  return new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open(databaseName, 1);
    } catch {
      return resolve(null);
    }
    request.onupgradeneeded = () => request.result.createObjectStore(marksStore);
    request.onsuccess = () => {
      const database = request.result;
      database.onversionchange = () => database.close();  // a later version of the page takes over
      resolve(database);
    };
    request.onerror = () => resolve(null);
  });
}

// Runs `work(store, give)` in one transaction of the marks; resolves once it has ended, as
// {done, value}: done false when it could not be done (no database, storage refused or full),
// value what `work` gave.
function inTransaction(database, mode, work) {
  return new Promise((resolve) => {
    let value = null;
    const failed = () => resolve({ done: false, value: null });
    if (!database) return failed();
    try {
      const transaction = database.transaction(marksStore, mode);
      transaction.oncomplete = () => resolve({ done: true, value });
      transaction.onabort = failed;
      work(transaction.objectStore(marksStore), (given) => (value = given));
    } catch {
      failed();
    }
  });
}

// Merges `mark` into the stored mark of `key`, read and written in the transaction of `store`.
function mergeInto(store, key, mark) {
  const stored = store.get(key);
  stored.onsuccess = () => store.put(merged(markOf(stored.result), mark), key);
}

// The marks of an earlier version's record, by key: only those that read as marks of a level
// (not junk, arrays or names such as __proto__).
function marksOfRecord(text) {
  let record = null;
  try {
    record = JSON.parse(text);
  } catch {
    return new Map();
  }
  if (!record || typeof record !== "object" || Array.isArray(record)) return new Map();
  return new Map(Object.entries(record).filter(([key, mark]) => isLevelKey(key) && markOf(mark)).map(([key, mark]) => [key, markOf(mark)]));
}

// Moves an earlier version's record into the database, a part of its marks a transaction, so
// that a read or a win asked for meanwhile waits for one part only. Until every mark has moved
// the record stays, and its marks are read from it too; storage full, the move stops, to go on
// at the next page. Gives {database, left, forgotten}: `left` the record's marks by key, empty
// once they have moved.
const partSize = 2000;
function moveOneRecord(database) {
  let text = null;
  try {
    text = localStorage.getItem(oneRecord);
  } catch {
    // storage refused: there is no record to move
  }
  const state = { database, left: new Map(), forgotten: false };
  if (text === null) return state;
  const marks = [...marksOfRecord(text)].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  state.left = new Map(marks);
  (async () => {
    for (let from = 0; from < marks.length; from += partSize) {
      const part = marks.slice(from, from + partSize);
      const { done } = await inTransaction(database, "readwrite", (store) => mergePart(store, part));
      if (!done || state.forgotten) return;
      // The record keeps what has not moved, so that a page closed meanwhile leaves the next less to do.
      const rest = marks.slice(from + partSize);
      try {
        if (rest.length) localStorage.setItem(oneRecord, JSON.stringify(Object.fromEntries(rest)));
        else localStorage.removeItem(oneRecord);
      } catch {
        // kept whole: moving its marks again changes nothing
      }
    }
    state.left = new Map();
  })();
  return state;
}

// Merges marks sorted by key into the store: the marks kept in their range read in one request.
function mergePart(store, part) {
  const range = IDBKeyRange.bound(part[0][0], part.at(-1)[0]);
  const keys = store.getAllKeys(range);
  const values = store.getAll(range);
  values.onsuccess = () => {
    const stored = new Map(keys.result.map((key, i) => [key, markOf(values.result[i])]));
    for (const [key, mark] of part) store.put(merged(stored.get(key) ?? null, mark), key);
  };
}

// Opened as soon as the module is, so that its first use finds the database open.
const opened = openDatabase().then(moveOneRecord);

// The record of a level: {fewestKeys, withoutHints} or null when it has not been won here.
export async function of(bytes) {
  const key = levelKey(bytes);
  const state = await opened;
  const { value } = await inTransaction(state.database, "readonly", (store, give) => {
    const stored = store.get(key);
    stored.onsuccess = () => give(markOf(stored.result));
  });
  return merged(value, state.left.get(key) ?? null);
}

// Records a win; resolves false when the browser keeps nothing (storage disabled, refused or full).
export async function recordWin(bytes, keys, withHints) {
  const key = levelKey(bytes);
  const state = await opened;
  const win = merged(state.left.get(key) ?? null, { fewestKeys: keys, withoutHints: !withHints });
  return (await inTransaction(state.database, "readwrite", (store) => mergeInto(store, key, win))).done;
}

// Whether this browser keeps anything for the page at all: a record can be written.
export async function kept() {
  const { database } = await opened;
  const probe = "probe";
  return (await inTransaction(database, "readwrite", (store) => {
    store.put(true, probe);
    store.delete(probe);
  })).done;
}

// Forgets every mark; resolves false when the browser keeps nothing to forget.
export async function forget() {
  const state = await opened;
  state.forgotten = true;  // a move under way stops: its marks are forgotten too
  const { done } = await inTransaction(state.database, "readwrite", (store) => store.clear());
  try {
    localStorage.removeItem(oneRecord);
    state.left = new Map();
  } catch {
    // storage refused: there is no record to remove
  }
  return done;
}
