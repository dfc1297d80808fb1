// Publishing the level in the editor to the gallery: "Publish…" asks a title (and the player's name
// the first time), and says the server's verdict: the level's gallery link, or why it was refused,
// in the checker's words. The server solves the level itself; the editor's verdict is no proof.
import { galleryClient, GalleryRefused } from "../gallery/gallery-api.js";
import { galleryAddress, galleryBounds } from "../gallery/gallery-facts.js";
import { keptPlayer, newRequestKey, playerFor } from "../gallery/gallery-player.js";
import * as LevelLink from "../shared/level-link.js";

const $ = (id) => document.getElementById(id);
const api = galleryClient(galleryAddress, () => keptPlayer()?.token);
const sentence = (fragment) => fragment.charAt(0).toUpperCase() + fragment.slice(1) + ".";

function say(...parts) {
  $("publish-status").replaceChildren(...parts);
}

// What the server said of the level `bytes` published under `title` by the player named `name`.
async function publish(bytes, title, name) {
  say("Publishing…");
  try {
    await playerFor(api, name);
    const level = await api.publish(LevelLink.encode(bytes), title, newRequestKey());
    const address = LevelLink.galleryLevelAddress(level.id);
    const link = Object.assign(document.createElement("a"), { href: address, textContent: new URL(address, location.href).href });
    say(`“${level.title}” is in the gallery, par ${level.par}: `, link);
  } catch (error) {
    say(error instanceof GalleryRefused ? `The gallery refused the level: ${error.message}.` : sentence(error.message));
  }
}

// `bytes()` gives the level file as the editor would save it.
export function listenForPublish(bytes) {
  const box = $("publish-box");
  $("publish-title").maxLength = galleryBounds.title;
  $("publish-name").maxLength = galleryBounds.name;
  $("publish").addEventListener("click", () => {
    const player = keptPlayer();
    $("publish-name-row").hidden = Boolean(player);
    $("publish-name").required = !player;
    box.showModal();
  });
  box.addEventListener("close", () => {
    if (box.returnValue !== "publish") return;
    publish(bytes(), $("publish-title").value.trim(), $("publish-name").value.trim());
  });
}
