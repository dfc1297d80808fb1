// The player's progress, kept in this browser (localStorage): for each level won, the fewest keys of
// a win and whether it was ever won without hints. Levels are known by their bytes, so a changed
// pack never marks the wrong level. Each level's mark is an entry of its own: a page reads only the
// marks it shows, however many there are, and tabs that win at once write apart. Storage refused or
// full costs the player only the record.

export const Progress = (() => {
  // A level's mark is kept as {"fewestKeys": 12, "withoutHints": true} under this prefix and its key.
  const prefix = "corvel-progress:";
  // Earlier versions kept every mark in one record under this name; its marks move on first use.
  const oneRecord = "corvel-progress";

  // A level's key: its length and two 32-bit FNV-1a hashes of its bytes.
  function levelKey(bytes) {
    let a = 0x811c9dc5;
    let b = 0x01000193 ^ bytes.length;
    for (const byte of bytes) {
      a = Math.imul(a ^ byte, 0x01000193) >>> 0;
      b = Math.imul(b ^ byte, 0x5bd1e995) >>> 0;
    }
    return `${bytes.length}-${a.toString(16)}-${b.toString(16)}`;
  }
  const isLevelKey = (key) => /^[0-9]+-[0-9a-f]{1,8}-[0-9a-f]{1,8}$/.test(key);

  const validMark = (e) => e && Number.isSafeInteger(e.fewestKeys) && e.fewestKeys > 0 && typeof e.withoutHints === "boolean";
  const markOf = (e) => (validMark(e) ? { fewestKeys: e.fewestKeys, withoutHints: e.withoutHints } : null);
  // Two marks of one level as one: the fewer keys, and without hints if either was. Either may be null.
  const merged = (a, b) => (!a || !b ? a || b : {
    fewestKeys: Math.min(a.fewestKeys, b.fewestKeys),
    withoutHints: a.withoutHints || b.withoutHints,
  });
  // Whether `mark` already says all that `other` says.
  const holds = (mark, other) => Boolean(mark) && mark.fewestKeys <= other.fewestKeys && (mark.withoutHints || !other.withoutHints);

  function json(text) {
    try {
      return JSON.parse(text);
    } catch {
      return null;
    }
  }
  // A stored text as a mark; anything else (not JSON, not ours) counts as nothing.
  const parsed = (text) => markOf(json(text));
  function stored(name) {
    try {
      return parsed(localStorage.getItem(name));
    } catch {
      return null;
    }
  }
  // False when the browser keeps nothing (storage disabled, refused or full).
  function store(name, value) {
    try {
      localStorage.setItem(name, typeof value === "string" ? value : JSON.stringify(value));
      return true;
    } catch {
      return false;
    }
  }

  // The marks of the one record, as [key, mark] pairs: only those that read as marks of a level.
  function marksOfRecord(text) {
    const record = json(text);
    if (!record || typeof record !== "object" || Array.isArray(record)) return [];
    return Object.entries(record).filter(([key, mark]) => isLevelKey(key) && validMark(mark)).map(([key, mark]) => [key, markOf(mark)]);
  }

  // Moves the one record's marks into entries of their own, each merged with its level's entry.
  // When storage fills up on the way, the record keeps what has not moved (rewritten smaller, which
  // frees room for the next round); what stays there is still read. Returns those marks by key.
  function moveOneRecord() {
    let text = null;
    try {
      text = localStorage.getItem(oneRecord);
    } catch {
      return new Map();
    }
    if (text === null) return new Map();
    const move = ([key, mark]) => store(prefix + key, merged(stored(prefix + key), mark));
    let rest = marksOfRecord(text);
    for (;;) {
      let moved = 0;
      while (moved < rest.length && move(rest[moved])) ++moved;
      if (moved === rest.length) {
        try {
          localStorage.removeItem(oneRecord);
        } catch {
          // kept: its marks are in their entries too, and moving them again changes nothing
        }
        return new Map();
      }
      if (moved === 0) return new Map(rest);
      rest = rest.slice(moved);
      if (!store(oneRecord, Object.fromEntries(rest))) return new Map(rest);
    }
  }
  let leftInRecord = null;
  const left = () => (leftInRecord ??= moveOneRecord());

  // The marks this tab has recorded. Another tab that read a level's entry before this tab wrote
  // it may write over it with a mark that lacks this tab's win: this tab hears of every such write
  // and writes the two marks merged, so the entry ends up holding both wins.
  const recorded = new Map();
  globalThis.addEventListener?.("storage", (e) => {
    if (e.key === null) return recorded.clear();  // every entry cleared
    const mine = recorded.get(e.key);
    if (!mine) return;
    if (e.newValue === null) return recorded.delete(e.key);  // forgotten in the other tab
    const theirs = parsed(e.newValue);
    if (!holds(theirs, mine)) store(e.key, merged(theirs, mine));
  });

  // The record of a level: {fewestKeys, withoutHints} or null when it has not been won here.
  function of(bytes) {
    const key = levelKey(bytes);
    const inRecord = left().get(key) ?? null;  // first: the record's marks move before any entry is read
    return merged(stored(prefix + key), inRecord);
  }

  // Records a win; false when the browser keeps nothing (storage disabled, refused or full).
  function recordWin(bytes, keys, withHints) {
    const name = prefix + levelKey(bytes);
    const mark = merged(of(bytes), { fewestKeys: keys, withoutHints: !withHints });
    if (!store(name, mark)) return false;
    recorded.set(name, merged(recorded.get(name), mark));
    return true;
  }

  // Whether this browser keeps anything for the page at all.
  function kept() {
    try {
      localStorage.setItem(oneRecord + "-probe", "1");
      localStorage.removeItem(oneRecord + "-probe");
      return true;
    } catch {
      return false;
    }
  }

  function forget() {
    try {
      const names = [];
      for (let i = 0; i < localStorage.length; ++i) {
        const name = localStorage.key(i);
        if (name === oneRecord || name.startsWith(prefix)) names.push(name);
      }
      for (const name of names) localStorage.removeItem(name);
    } catch {
      return false;
    }
    leftInRecord = new Map();
    recorded.clear();
    return true;
  }

  return { levelKey, of, recordWin, kept, forget };
})();
