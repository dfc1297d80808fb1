// The gallery's JSON API as the pages ask it: one client for one address. It imports nothing of the
// pages' own, so that the game page may fetch it only when a gallery level is asked for; what it
// needs (the address, the player's token) is handed to it.

// The API could not be asked at all: no network, or no gallery at the address (a static host
// answers its pages, not JSON). Its message, as the server's own, follows a name or a colon; a
// page makes it a sentence.
export class GalleryUnreachable extends Error {}
// The API answered with an error of its own: `status` and the server's sentence.
export class GalleryRefused extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

// An answer is read up to this many bytes: a page of the largest levels is well under it, and an
// address that answers without end cannot fill the tab.
const answerBound = 16 * 1024 * 1024;

async function boundedText(response) {
  const reader = response.body.getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > answerBound) {
      reader.cancel().catch(() => {});
      return null;
    }
    parts.push(value);
  }
  const whole = new Uint8Array(size);
  let at = 0;
  for (const part of parts) whole.set(part, (at += part.length) - part.length);
  return new TextDecoder().decode(whole);
}

// `address` is the API's root ("api/v1/", read against the page, or an absolute address); `token()`
// gives the player's token, or null before there is a player.
export function galleryClient(address, token = () => null) {
  const root = new URL(address.endsWith("/") ? address : address + "/", location.href);
  const noGallery = `there is no gallery at ${root.href}`;

  async function ask(method, path, { body, idempotencyKey, signal } = {}) {
    const headers = { Accept: "application/json" };
    const bearer = token();
    if (bearer) headers.Authorization = `Bearer ${bearer}`;
    if (idempotencyKey) headers["Idempotency-Key"] = idempotencyKey;
    if (body !== undefined) headers["Content-Type"] = "application/json";
    let response;
    try {
      response = await fetch(new URL(path, root), { method, headers, body: body === undefined ? undefined : JSON.stringify(body), signal, cache: "no-store" });
    } catch (error) {
      if (error.name === "AbortError") throw error;
      throw new GalleryUnreachable(`the gallery at ${root.href} cannot be reached: this browser is offline or the server is down`);
    }
    const isJson = (response.headers.get("content-type") || "").startsWith("application/json");
    const text = isJson ? await boundedText(response) : null;
    let answer = null;
    try {
      answer = text === null ? null : JSON.parse(text);
    } catch {
      answer = null;
    }
    if (answer === null || typeof answer !== "object") throw new GalleryUnreachable(`${noGallery}: it answered ${response.status} ${response.statusText}, not the gallery's JSON`);
    if (!response.ok) {
      const wait = response.headers.get("retry-after");
      const said = typeof answer.error === "string" ? answer.error : `the gallery answered ${response.status}`;
      throw new GalleryRefused(response.status, wait ? `${said} (try again in ${wait} s)` : said);
    }
    return answer;
  }

  const query = (fields) => {
    const search = new URLSearchParams();
    for (const [name, value] of Object.entries(fields)) if (value !== undefined && value !== null && value !== "") search.set(name, String(value));
    const text = search.toString();
    return text ? "?" + text : "";
  };
  const level = (id) => `levels/${encodeURIComponent(id)}`;
  const resultsOf = (target) => (target.day ? `daily/${encodeURIComponent(target.day)}` : level(target.level));

  return {
    address: root.href,
    // {levels: [...], next}: a page of levels. `sort` new|plays|likes|rating, `q` words of titles and
    // authors, `minSide`/`maxSide` bound both sides, `cursor` the `next` of the page before.
    levels: ({ sort, q, minSide, maxSide, author, cursor, limit } = {}, options) =>
      ask("GET", "levels" + query({ sort, q, min_side: minSide, max_side: maxSide, author, cursor, limit }), options),
    level: (id, options) => ask("GET", level(id), options),
    // {player, name, token}: a new player named `name`.
    newPlayer: (name, idempotencyKey) => ask("POST", "players", { body: { name }, idempotencyKey }),
    player: (id) => ask("GET", `players/${encodeURIComponent(id)}`),
    // The level file `bytes` (base64url, `text`) published under `title`: the gallery's level.
    publish: (text, title, idempotencyKey) => ask("POST", "levels", { body: { level: text, title }, idempotencyKey }),
    deleteLevel: (id) => ask("DELETE", level(id)),
    // A finished game's keys at `target` ({level: ID} or {day: YYYY-MM-DD}), sent once under its key.
    sendResult: (target, { keys, hints, undo }, idempotencyKey) =>
      ask("POST", `${resultsOf(target)}/results`, { body: { keys, hints, undo }, idempotencyKey }),
    // {entries: [{rank, player, name, keys, at}], mine}: the best ten, and the player's own row.
    leaderboard: (target, limit = 10) => ask("GET", `${resultsOf(target)}/leaderboard${query({ limit })}`),
    vote: (id, vote) => ask("PUT", `${level(id)}/vote`, { body: { vote } }),
    report: (id, reason) => ask("POST", `${level(id)}/reports`, { body: { reason } }),
  };
}
