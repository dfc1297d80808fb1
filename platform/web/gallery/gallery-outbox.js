// Finished games on their way to the gallery, kept in this browser's local storage from the moment
// the game ends until the server has answered them, each with the Idempotency-Key it is sent under:
// a game finished offline, or whose answer was lost, is sent again later with the same key, and the
// server counts it once. Imports nothing of the pages' own: the game page, which looks at the
// outbox as it starts without fetching this module, hands it the storage's name (gallery-facts.js).

// A player offline for weeks keeps this many games; the next is not kept, and the page says so.
const mostKept = 500;

const isEntry = (e) => e && typeof e.key === "string" && e.target && (typeof e.target.level === "string" || typeof e.target.day === "string") &&
  typeof e.keys === "string";

// The outbox kept in local storage under `storageKey`.
export function outbox(storageKey) {
  const box = { waiting, keep, answered };

  // Every game waiting, oldest first.
  function waiting() {
    try {
      const kept = JSON.parse(localStorage.getItem(storageKey));
      return Array.isArray(kept) ? kept.filter(isEntry) : [];
    } catch {
      return [];
    }
  }

  function write(entries) {
    try {
      if (entries.length) localStorage.setItem(storageKey, JSON.stringify(entries));
      else localStorage.removeItem(storageKey);
      return true;
    } catch {
      return false;
    }
  }

  // Keeps `entry` ({key, target, keys, hints, undo}); false when this browser keeps no more.
  function keep(entry) {
    const entries = waiting();
    if (entries.length >= mostKept) return false;
    return write([...entries, entry]);
  }

  // The server has answered the game of `key`: it leaves the outbox.
  function answered(key) {
    write(waiting().filter((e) => e.key !== key));
  }

  return box;
}
