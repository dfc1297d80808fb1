// The site's level pack: its index (levels/pack.json, made from the pack's manifest when the site is
// built) and its level files, fetched from the site and named as the pages show them.

let index = null;

// The site's answer for `name`, or an Error saying why there is none: the site's status, or that
// it could not be reached (never the browser's own words for a failed fetch).
async function fetched(name, what) {
  const response = await fetch(name).catch(() => null);
  if (response?.ok) return response;
  throw new Error(`${what}: ${response ? `${response.status} ${response.statusText}` : "it could not be reached"}`);
}

// The pack's levels in order, each {file, width, height, par, traps}; fetched once a page.
export function levels() {
  index ??= fetched("levels/pack.json", "the level pack cannot be fetched from the site").then((response) => response.json());
  index.catch(() => (index = null));  // a failed fetch is tried again next time
  return index;
}

// Level `number` (from 1): {entry, count, bytes}; an Error that says why when there is none.
export async function level(number) {
  const all = await levels();
  const entry = all[number - 1];
  if (!entry) throw new Error(`names no level of the pack: it has levels 1 to ${all.length}`);
  const response = await fetched("levels/" + entry.file, "cannot be fetched from the site");
  return { entry, count: all.length, bytes: new Uint8Array(await response.arrayBuffer()) };
}

const size = (entry) => `${entry.width} × ${entry.height}`;
export const label = (number, count, entry) => `Level ${number} of ${count} · ${size(entry)}`;
export const address = (number) => `index.html#pack=${number}`;
