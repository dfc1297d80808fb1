// A level file the player picked or dropped, or the site's own as it is fetched, read whole only
// when it is of a size the page can hold, so that a file of gigabytes is turned away at once
// instead of filling the tab's memory.
import * as LevelName from "./level-name.js";

// The build writes the bound, which the service worker keeps to as well.
export const maxBytes = @CORVEL_LEVEL_BYTES_BOUND@;

const inBytes = (bytes) => bytes.toLocaleString("en") + " bytes";
// Sizes are said in bytes: a file one byte over the limit must not read as the limit itself.
// `size` is null for a file known only to be larger.
const tooLarge = (size) => new Error(`is ${size === null ? "over " + inBytes(maxBytes) : inBytes(size)}; ` +
  `the page opens level files of up to ${inBytes(maxBytes)} (${maxBytes / (1024 * 1024)} MB)`);

// The file's bytes; an Error whose message says why, to follow the file's name, when it cannot be had.
export async function read(file) {
  if (file.size > maxBytes) throw tooLarge(file.size);
  try {
    return new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    throw new Error("cannot be read: " + (error.message || error.name));
  }
}

// A fetched file, read as it comes and given up past the bound: {bytes}, or {fault} saying why
// it is too large as read's Error would. A failure of the network while reading is thrown as it is.
export async function readResponse(response) {
  // A compressed body's length says nothing of the file's.
  const declared = response.headers.has("content-encoding") ? NaN : Number(response.headers.get("content-length"));
  if (declared > maxBytes) {
    await response.body?.cancel();
    return { fault: tooLarge(declared).message };
  }
  if (!response.body) return { bytes: new Uint8Array(0) };
  const reader = response.body.getReader();
  const chunks = [];
  let length = 0;
  for (let read = await reader.read(); !read.done; read = await reader.read()) {
    length += read.value.byteLength;
    if (length > maxBytes) {
      await reader.cancel();
      return { fault: tooLarge(null).message };
    }
    chunks.push(read.value);
  }
  const bytes = new Uint8Array(length);
  chunks.reduce((at, chunk) => (bytes.set(chunk, at), at + chunk.byteLength), 0);
  return { bytes };
}

// The one file of a drop or a pick that is opened, and what the player is told of the others.
export function firstOf(files) {
  const count = files.length;
  if (count <= 1) return { file: files[0] ?? null, note: "" };
  const others = count - 1;
  return {
    file: files[0],
    note: `Only one level file is opened at a time: ${LevelName.inert(files[0].name, "the first")}, not the ${others} other${others === 1 ? "" : "s"}.`,
  };
}
