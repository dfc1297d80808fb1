// The player the gallery knows this browser as: the id, name and token the server gave at the first
// publish or result, kept in this browser's local storage (the token is the only proof of the
// player: whoever holds it writes as them), until the player forgets it. It imports nothing of the
// pages' own, so that the game page may fetch it only when it sends a result.

const storageKey = "corvel-gallery-player";

const isPlayer = (p) => p && typeof p.player === "string" && typeof p.name === "string" && typeof p.token === "string";

// {player, name, token}, or null when this browser keeps none (or keeps nothing at all).
export function keptPlayer() {
  try {
    const kept = JSON.parse(localStorage.getItem(storageKey));
    return isPlayer(kept) ? { player: kept.player, name: kept.name, token: kept.token } : null;
  } catch {
    return null;
  }
}

// Keeps the player the server made; false when this browser keeps nothing.
export function keepPlayer({ player, name, token }) {
  try {
    localStorage.setItem(storageKey, JSON.stringify({ player, name, token }));
    return true;
  } catch {
    return false;
  }
}

export function forgetPlayer() {
  try {
    localStorage.removeItem(storageKey);
  } catch {
    // Nothing kept, nothing to forget.
  }
}

// A fresh Idempotency-Key: 128 random bits in hex (crypto.randomUUID needs a secure page, which a
// site on a plain http:// host is not).
export function newRequestKey() {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

// The player kept, or a new one named `name` made and kept; the server's refusal of a name throws.
export async function playerFor(api, name) {
  const kept = keptPlayer();
  if (kept) return kept;
  const made = await api.newPlayer(name, newRequestKey());
  keepPlayer(made);
  return made;
}
