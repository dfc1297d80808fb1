// The real corvel-server for the browser tests: started on a free port of 127.0.0.1 with a fresh
// SQLite file and a copy of the built site beside its API, as scripts/serve-gallery.sh runs it, and
// asked over HTTP as the site's pages ask it.
"use strict";

const { execFileSync, spawn } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const readline = require("node:readline");

const serverProgram = process.env.CORVEL_SERVER || path.resolve(__dirname, "../../../build/dev/server/corvel-server");
const startTimeout = 30000;

// `site` is the folder served beside the API; `options` are more of corvel-server's.
async function startGalleryServer(site, options = []) {
  if (!fs.existsSync(serverProgram)) throw new Error(`CORVEL_SERVER (${serverProgram}) is not built: build corvel-server in the dev preset first`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "corvel-gallery-"));
  const child = spawn(serverProgram, ["--listen", "127.0.0.1:0", "--db", path.join(folder, "gallery.sqlite"), "--site", site, ...options],
    { stdio: ["ignore", "pipe", "pipe"] });
  let log = "";
  child.stderr.on("data", (chunk) => (log = (log + chunk).slice(-8000)));
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`corvel-server did not start within ${startTimeout} ms: ${log}`)), startTimeout);
    exited.then((code) => reject(new Error(`corvel-server stopped (${code}) before listening: ${log}`)));
    readline.createInterface({ input: child.stdout }).on("line", (line) => {
      const found = /^listening on (http:\/\/127\.0\.0\.1:[0-9]+)/.exec(line);
      if (!found) return;
      clearTimeout(timer);
      resolve(found[1] + "/");
    });
  });

  // One call of the API: {status, body}. Each on a connection of its own: a kept-alive one may be
  // closed by the server's idle timeout just as the next call takes it.
  function call(method, route, body, token) {
    const headers = { "content-type": "application/json", ...(token ? { authorization: `Bearer ${token}` } : {}) };
    return new Promise((resolve, reject) => {
      const request = http.request(new URL("api/v1/" + route, url), { method, headers, agent: false }, (response) => {
        let text = "";
        response.setEncoding("utf8");
        response.on("data", (chunk) => (text += chunk));
        response.on("end", () => resolve({ status: response.statusCode, body: JSON.parse(text) }));
      });
      request.on("error", reject);
      request.end(body === undefined ? undefined : JSON.stringify(body));
    });
  }
  // The answer of a call that must succeed.
  async function ok(method, route, body, token) {
    const answer = await call(method, route, body, token);
    if (answer.status >= 300) throw new Error(`${method} ${route}: ${answer.status} ${JSON.stringify(answer.body)}`);
    return answer.body;
  }

  return {
    url,
    call,
    ok,
    // A new player: {player, name, token}.
    player: (name) => ok("POST", "players", { name }),
    // The level file `file` published by `player` under `title`: the API's level.
    publish: (player, file, title) => ok("POST", "levels", { level: fs.readFileSync(file).toString("base64url"), title }, player.token),
    // corvel-server admin's answer to ARGS on this server's database.
    admin: (...args) => execFileSync(serverProgram, ["admin", "--db", path.join(folder, "gallery.sqlite"), ...args], { encoding: "utf8" }),
    get log() { return log; },
    async close() {
      child.kill("SIGTERM");
      await exited;
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}

module.exports = { startGalleryServer };
