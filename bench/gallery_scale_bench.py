#!/usr/bin/env python3
"""The gallery's figures past one machine, on loopback with the parts a host runs (the shipped nginx
configuration over HTTPS, a throwaway PostgreSQL cluster) and wrk as the clients:

- verified results a second (each replayed, rated, ranked and committed) and their latency, p50 and
  p99, at a fixed load (wrk's connections, each sending its next result once answered), for one
  instance on SQLite and one and two on PostgreSQL behind nginx, each beside nginx's own static
  answer at the same load in the same run;
- each instance's memory, at rest and after the load;
- the results a second at which PostgreSQL stops taking more as the load doubles, spread over levels
  and all on one level (a busy day's level, whose row every result updates);
- how long an instance takes to answer again once PostgreSQL, stopped hard, is back.

  bench/gallery_scale_bench.py [--seconds N] [--connections N] [--build DIR]

It needs a built corvel-server and corvel-level (the bench or dev build), nginx, openssl and wrk
(scripts/install-deps.sh installs them)."""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLAYERS = 64
NO_LIMITS = ["--limit", "results-per-player=0/hour", "--limit", "results-per-address=0/hour",
             "--limit", "players-per-address=0/hour", "--limit", "publish-per-player=0/hour",
             "--limit", "publish-per-address=0/hour"]
RECONNECTIONS = 3


def arguments():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=int, default=10, help="each measurement's length (default 10)")
    parser.add_argument("--connections", type=int, default=16, help="the fixed load: wrk's connections (default 16)")
    parser.add_argument("--build", help="the build folder (default: build/bench, else build/dev)")
    return parser.parse_args()


def use_build(folder):
    """Points tests/deploy/stack.py at the build's programs, and imports it."""
    for name in (folder, os.path.join(REPO, "build", "bench"), os.path.join(REPO, "build", "dev")):
        if name and os.path.exists(os.path.join(name, "server", "corvel-server")):
            break
    else:
        sys.exit("no corvel-server: build the bench or dev preset first")
    tool = next((path for path in (os.path.join(name, "tools", "corvel-level"), os.path.join(REPO, "build", "dev", "tools", "corvel-level"))
                 if os.path.exists(path)), None)
    if tool is None:
        sys.exit("no corvel-level: build the dev preset first")
    os.environ.update(CORVEL_SERVER=os.path.join(name, "server", "corvel-server"), CORVEL_LEVEL_TOOL=tool,
                      CORVEL_NGINX_CONF=os.path.join(name, "deploy", "nginx", "corvel-gallery.conf"),
                      CORVEL_PG_CLUSTER=os.path.join(REPO, "tests", "server", "pg_cluster.sh"), CORVEL_SOURCE_DIR=REPO)
    sys.path.insert(0, os.path.join(REPO, "tests", "deploy"))
    import stack
    return stack


class Gallery:
    """PLAYERS players and the levels, made through nginx, and the wrk script that posts their results."""

    def __init__(self, stack, nginx, folder, name):
        api = stack.Api(nginx.https_port, tls=nginx.tls_context())
        self.tokens = []
        for i in range(PLAYERS):
            status, _, player = api.request("POST", "/api/v1/players", {"name": f"Bench {i}"})
            assert status == 201, player
            self.tokens.append(player["token"])
        self.levels = []
        for level in stack.pack_level_names()[::5]:  # every fifth level, from the first
            path = stack.level_file(level)
            status, _, made = api.request("POST", "/api/v1/levels", {"level": stack.encoded_level(path), "title": level},
                                          token=self.tokens[0])
            assert status in (200, 201), made
            self.levels.append((made["id"], stack.winning_keys(path)))
        api.close()
        self.spread = self.script(folder, f"{name}-spread", self.levels)
        self.one_level = self.script(folder, f"{name}-one-level", self.levels[:1])

    def script(self, folder, name, levels):
        tokens = ", ".join(f'"{token}"' for token in self.tokens)
        chosen = ", ".join(f'{{id = "{level}", keys = "{keys}"}}' for level, keys in levels)
        path = os.path.join(folder, f"{name}.lua")
        with open(path, "w", encoding="utf-8") as file:
            file.write(f"""local tokens = {{{tokens}}}
local levels = {{{chosen}}}
local n = 0
request = function()
  n = n + 1
  local level = levels[n % #levels + 1]
  return wrk.format("POST", "/api/v1/levels/" .. level.id .. "/results",
    {{["Authorization"] = "Bearer " .. tokens[n % #tokens + 1], ["Content-Type"] = "application/json"}},
    '{{"keys": "' .. level.keys .. '"}}')
end
{DONE}""")
        return path


# wrk's summary on one line: requests, microseconds, non-2xx answers, socket errors, p50 and p99 in microseconds.
DONE = """done = function(summary, latency, requests)
  local e = summary.errors
  io.write(string.format("SUMMARY %d %d %d %d %.0f %.0f\\n", summary.requests, summary.duration, e.status,
                         e.connect + e.read + e.write + e.timeout, latency:percentile(50), latency:percentile(99)))
end
"""


def wrk(url, seconds, connections, script):
    """Answers a second (2xx only), p50 and p99 in ms, and the answers that were not 2xx."""
    done = subprocess.run(["wrk", "-t2", f"-c{connections}", f"-d{seconds}s", "-s", script, url], check=True,
                          capture_output=True, text=True, timeout=seconds + 60)
    found = re.search(r"^SUMMARY (\d+) (\d+) (\d+) (\d+) (\d+) (\d+)$", done.stdout, re.MULTILINE)
    requests, micros, refused, broken, p50, p99 = map(int, found.groups())
    return {"rate": (requests - refused) * 1e6 / micros, "p50": p50 / 1000, "p99": p99 / 1000, "refused": refused + broken}


def memory(instance):
    """The instance's resident memory now and at its highest, in MB."""
    with open(f"/proc/{instance.process.pid}/status", encoding="utf-8") as status:
        fields = dict(line.split(":", 1) for line in status)
    return tuple(int(fields[name].split()[0]) / 1024 for name in ("VmRSS", "VmHWM"))


def line(what, figures, static):
    print(f"  {what:<34} {figures['rate']:8.0f}/s  {figures['rate'] / static['rate']:6.3f} x   "
          f"p50 {figures['p50']:7.2f} ms ({figures['p50'] / static['p50']:5.1f} x)   "
          f"p99 {figures['p99']:7.2f} ms ({figures['p99'] / static['p99']:5.1f} x)"
          + (f"   {figures['refused']} not answered 2xx" if figures["refused"] else ""))


def static_script(folder):
    path = os.path.join(folder, "static.lua")
    with open(path, "w", encoding="utf-8") as file:
        file.write(DONE)
    return path


def main():
    options = arguments()
    stack = use_build(options.build)
    folder = stack.temporary_folder("corvel-scale-bench-")
    site = os.path.join(folder, "site")
    os.makedirs(site)
    with open(os.path.join(site, "ping.txt"), "w") as ping:
        ping.write("ok\n")
    cluster = stack.Postgres()
    seconds, connections = options.seconds, options.connections
    print(f"wrk -t2 -c{connections} for {seconds} s each, over HTTPS through nginx; server {os.environ['CORVEL_SERVER']}")

    setups = [
        ("one instance, SQLite", lambda: [stack.Instance(folder, os.path.join(folder, "gallery.sqlite"), *NO_LIMITS)]),
        ("one instance, PostgreSQL", lambda: [stack.Instance(folder, cluster.fresh_database(), *NO_LIMITS)]),
        ("two instances, PostgreSQL", lambda: (lambda address: [stack.Instance(folder, address, *NO_LIMITS) for _ in range(2)])(
            cluster.fresh_database())),
    ]
    print("\nverified results a second at a fixed load, spread over 8 levels, beside nginx's static answer in the same run:")
    for number, (name, make) in enumerate(setups):
        instances = make()
        at_rest = [memory(instance)[0] for instance in instances]
        nginx = stack.Nginx(os.path.join(folder, f"nginx-{number}"), [instance.port for instance in instances], site)
        gallery = Gallery(stack, nginx, folder, f"gallery-{number}")
        base = f"https://127.0.0.1:{nginx.https_port}"
        static = wrk(f"{base}/ping.txt", seconds, connections, static_script(folder))
        results = wrk(f"{base}/", seconds, connections, gallery.spread)
        print(f"  {'nginx static answer':<34} {static['rate']:8.0f}/s  p50 {static['p50']:.2f} ms  p99 {static['p99']:.2f} ms")
        line(name, results, static)
        print("  memory: " + ", ".join(f"{rest:.1f} MB at rest, {now:.1f} MB after ({peak:.1f} MB at most)"
                                        for rest, (now, peak) in zip(at_rest, map(memory, instances))))
        if name.startswith("two"):
            saturation(stack, base, gallery, instances, seconds, static)
        for instance in instances:
            instance.stop()
        stack.kill_group(nginx.process)
    reconnection(stack, folder, cluster)


def saturation(stack, base, gallery, instances, seconds, static):
    """Doubling the load until PostgreSQL takes no more results a second."""
    for name, script in (("spread over 8 levels", gallery.spread), ("all on one level", gallery.one_level)):
        print(f"\nPostgreSQL as the load doubles, two instances, {name}:")
        best = 0
        for connections in (2, 4, 8, 16, 32, 64):
            figures = wrk(f"{base}/", max(3, seconds // 2), connections, script)
            line(f"{connections} connections", figures, static)
            if figures["rate"] < best * 1.1:
                break
            best = max(best, figures["rate"])
        print(f"  saturates at about {best:.0f} verified results a second")


def reconnection(stack, folder, cluster):
    """PostgreSQL stopped hard, started again: seconds until an instance answers from it again."""
    instance = stack.Instance(folder, cluster.fresh_database())
    api = stack.Api(instance.port)
    times = []
    for _ in range(RECONNECTIONS):
        cluster.halt()
        cluster.resume()
        back = time.monotonic()
        while True:
            try:
                if api.request("GET", "/api/v1/levels")[0] == 200:
                    break
            except OSError:
                pass
            time.sleep(0.005)
        times.append(time.monotonic() - back)
    api.close()
    print(f"\nan instance answering again once PostgreSQL is back after a hard stop: "
          f"median {statistics.median(times) * 1000:.0f} ms, at most {max(times) * 1000:.0f} ms, of {RECONNECTIONS}")


if __name__ == "__main__":
    main()
