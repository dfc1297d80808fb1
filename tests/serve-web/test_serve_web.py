# scripts/serve-web.sh and the package sets of scripts/install-deps.sh, run for real in a copy of the
# scripts whose package tools, compiler and build are stand-ins that write down what they are asked:
# which packages each set asks apt for, and what a player sees from serve-web.sh up to the served site.
import os
import re
import selectors
import shutil
import signal
import subprocess
import tempfile
import unittest
import urllib.request

SCRIPTS = os.environ["CORVEL_SCRIPTS"]
POLICY = os.environ["CORVEL_CONTENT_SECURITY_POLICY"]
# Seconds: a generous bound for a script that only runs stand-ins, never a measure of speed.
BOUND = 60

WEB = {"cmake", "ninja-build", "emscripten", "nodejs", "librsvg2-bin", "esbuild", "python3"}
# What the test command needs and a player of the web edition does not.
TESTING_ONLY = {"wine", "wine64", "g++-mingw-w64-x86-64-posix", "g++-mingw-w64-i686-posix", "clang", "clang-tidy",
                "lintian", "chromium", "xvfb", "npm", "libgtk-4-dev", "libgtest-dev"}

# Stand-ins: nothing is installed, apt-get and cmake write down their arguments, and the build
# prints progress lines as ninja does; the configure's words are its own.
STAND_INS = {
    "dpkg-query": "exit 1",
    "apt-get": 'echo "apt-get $*" >> "$CORVEL_ASKED"',
    "sudo": 'exec "$@"',
    "cmake": """echo "cmake $*" >> "$CORVEL_ASKED"
if [ "$1" = --build ]; then echo "[1/2] Building CXX object corvel.wasm"; echo "[2/2] Linking the site"
else echo "-- Configuring done"; fi""",
}
REAL_TOOLS = ["bash", "dirname", "grep", "id", "python3"]


class Checkout:
    """The scripts, the site's policy and a built site in a folder of their own, and a PATH that holds
    the stand-ins and the few real tools the scripts use, so no compiler or emscripten is found."""

    def __init__(self):
        self.top = tempfile.mkdtemp(prefix="corvel-serve-web-")
        for script in ["serve-web.sh", "install-deps.sh", "serve-site.py"]:
            os.makedirs(os.path.join(self.top, "scripts"), exist_ok=True)
            shutil.copy2(os.path.join(SCRIPTS, script), os.path.join(self.top, "scripts", script))
        os.makedirs(os.path.join(self.top, "platform", "web"))
        shutil.copy(POLICY, os.path.join(self.top, "platform", "web", "content-security-policy"))
        os.makedirs(os.path.join(self.top, "build", "web", "site"))
        with open(os.path.join(self.top, "build", "web", "site", "index.html"), "w") as page:
            page.write("<p>the game page</p>")
        tools = os.path.join(self.top, "bin")
        os.makedirs(tools)
        for name, body in STAND_INS.items():
            with open(os.path.join(tools, name), "w") as stand_in:
                stand_in.write("#!/bin/bash\n" + body + "\n")
            os.chmod(os.path.join(tools, name), 0o755)
        for name in REAL_TOOLS:
            os.symlink(shutil.which(name), os.path.join(tools, name))
        self.asked = os.path.join(self.top, "asked.txt")
        self.environment = {"PATH": tools, "CORVEL_ASKED": self.asked, "HOME": self.top}

    def script(self, name):
        return os.path.join(self.top, "scripts", name)

    def asked_lines(self):
        if not os.path.exists(self.asked):
            return []
        with open(self.asked) as asked:
            return asked.read().splitlines()

    def installed(self):
        """The packages of the one apt-get install, each as often as it was named."""
        installs = [line.split()[2:] for line in self.asked_lines() if line.startswith("apt-get install")]
        if len(installs) != 1:
            raise AssertionError(f"apt-get install was run {len(installs)} times: {self.asked_lines()}")
        return [word for word in installs[0] if not word.startswith("-")]

    def remove(self):
        shutil.rmtree(self.top, ignore_errors=True)


class PackageSets(unittest.TestCase):
    def setUp(self):
        self.checkout = Checkout()
        self.addCleanup(self.checkout.remove)

    def install(self, *options):
        return subprocess.run([self.checkout.script("install-deps.sh"), *options], env=self.checkout.environment,
                              capture_output=True, text=True, timeout=BOUND)

    def test_each_set_asks_apt_for_its_own_packages_once_each(self):
        # option, packages it must ask for, packages it must not
        rows = [
            (["--web"], WEB, TESTING_ONLY | {"g++"}),
            (["--play"], {"cmake", "ninja-build", "g++", "libgtk-4-dev"}, (WEB - {"cmake", "ninja-build"}) | TESTING_ONLY - {"libgtk-4-dev"}),
            ([], WEB | TESTING_ONLY, set()),
        ]
        for options, wanted, unwanted in rows:
            with self.subTest(options=options):
                if os.path.exists(self.checkout.asked):
                    os.remove(self.checkout.asked)
                result = self.install(*options)
                self.assertEqual(result.returncode, 0, result.stderr)
                installed = self.checkout.installed()
                self.assertLessEqual(wanted, set(installed))
                self.assertFalse(unwanted & set(installed), unwanted & set(installed))
                self.assertEqual(len(installed), len(set(installed)), installed)

    def test_an_unknown_option_is_refused_before_anything_is_asked(self):
        result = self.install("--wbe")
        self.assertEqual(result.returncode, 2)
        self.assertIn("usage: scripts/install-deps.sh [--play | --web]", result.stderr)
        self.assertEqual(self.checkout.asked_lines(), [])


class ServeWeb(unittest.TestCase):
    def setUp(self):
        self.checkout = Checkout()
        self.addCleanup(self.checkout.remove)

    def start(self, port):
        process = subprocess.Popen([self.checkout.script("serve-web.sh"), port], env=self.checkout.environment,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                   start_new_session=True)
        self.addCleanup(self.stop, process)
        return process

    @staticmethod
    def stop(process):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGINT)
            try:
                process.wait(BOUND)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        process.stdout.close()

    @staticmethod
    def lines_until_served(process):
        lines = []
        with selectors.DefaultSelector() as selector:
            selector.register(process.stdout, selectors.EVENT_READ)
            while selector.select(BOUND):
                line = process.stdout.readline()
                if not line:
                    break
                lines.append(line.rstrip("\n"))
                if line.startswith("Serving "):
                    return lines
        raise AssertionError(f"serve-web.sh never served the site; it printed: {lines}")

    def test_a_player_sees_the_build_and_one_address_that_serves_the_site(self):
        lines = self.lines_until_served(self.start("0"))
        self.assertEqual(set(self.checkout.installed()), WEB)
        self.assertIn("[2/2] Linking the site", lines)
        self.assertNotIn("-- Configuring done", lines)
        addresses = [address for line in lines for address in re.findall(r"http://[^ ]*", line)]
        self.assertEqual(len(addresses), 1, lines)
        self.assertNotRegex(addresses[0], r":0/")
        with urllib.request.urlopen(addresses[0], timeout=BOUND) as answer:
            self.assertEqual(answer.read(), b"<p>the game page</p>")


if __name__ == "__main__":
    unittest.main(verbosity=2)
