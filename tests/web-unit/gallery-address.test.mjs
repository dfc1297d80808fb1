// Where the site's pages find the gallery's API: beside the site unless the build names another
// address, which the Content-Security-Policy's connect-src then names exactly; an address that could
// break out of the policy or the pages' string is refused at configure time.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, "../..");
const policy = fs.readFileSync(path.join(source, "platform/web/content-security-policy"), "utf8").trim();

// What the build gives the pages for `address` (undefined: none given), or its refusal.
function configured(address) {
  const defines = address === undefined ? [] : [`-DCORVEL_GALLERY_API=${address}`];
  const run = spawnSync("cmake", [...defines, `-DPOLICY=${policy}`, `-DSOURCE=${source}`, "-P", path.join(here, "gallery-address.cmake")], { encoding: "utf8" });
  if (run.status !== 0) return { refused: run.stderr.replace(/\s+/g, " ") };
  return Object.fromEntries(run.stderr.trim().split("\n").map((line) => line.split(/=(.*)/s).slice(0, 2)));
}

test("by default the API is beside the site, and the policy connects to the site alone", () => {
  const got = configured();
  assert.equal(got.address, "api/v1/");
  assert.equal(got.policy, policy);
  assert.match(got.policy, /connect-src 'self';/);
});

test("an address given at build time is the one address beyond the site the policy lets pages connect to", () => {
  for (const [given, expected] of [
    ["https://gallery.example.org/api/v1", "https://gallery.example.org/api/v1/"],
    ["http://127.0.0.1:8080/api/v1/", "http://127.0.0.1:8080/api/v1/"],
  ]) {
    const got = configured(given);
    assert.equal(got.address, expected, given);
    assert.equal(got.policy, policy.replace("connect-src 'self'", `connect-src 'self' ${expected}`), given);
  }
});

test("an address that is not a plain http(s) address is refused, naming the setting", () => {
  for (const given of ["javascript:alert(1)", "https://x.org/api v1", "https://x.org/api?q=1", "https://x.org/a';script-src *", "ftp://x.org/", "https://x.org/\"+alert(1)+\""]) {
    assert.match(configured(given).refused ?? "", /CORVEL_GALLERY_API takes an http:\/\/ or https:\/\/ address/, given);
  }
});
