# Checks the Debian package corvel-server as a host gets it: its name, control fields, files and
# maintainer scripts (only those a systemd unit needs), lintian's verdict, and, unpacked into a folder
# of its own (nothing is installed on the machine): its unit as systemd's own checker reads it, with
# the sandbox systemd rates, the command the unit runs starting the packaged server, and what the
# maintainer scripts ask of deb-systemd-helper at an install, a removal and a purge.
# CORVEL_SERVER_DEB names the package to check; without it the package is made from CORVEL_BUILD_DIR.
import gzip
import http.client
import os
import re
import selectors
import shlex
import shutil
import subprocess
import tempfile
import unittest

from debian_package import control_members, lintian, make_package, package_depends, package_entries, package_field

VERSION = os.environ["CORVEL_VERSION"]
UNIT = "usr/lib/systemd/system/corvel-server.service"
PROGRAM = "usr/bin/corvel-server"
SCRIPTS = {"postinst", "prerm", "postrm"}
# systemd's rating of a unit's exposure, times ten: under 20 is what it calls OK.
MOST_EXPOSURE = 20

package = None
root = None


def setUpModule():
    global package, root
    package = os.environ.get("CORVEL_SERVER_DEB")
    if not package:
        out = tempfile.mkdtemp(prefix="corvel-server-package-")
        unittest.addModuleCleanup(shutil.rmtree, out, True)
        package = make_package(out, "corvel-server")
    root = tempfile.mkdtemp(prefix="corvel-server-package-root-")
    unittest.addModuleCleanup(shutil.rmtree, root, True)
    subprocess.run(["dpkg-deb", "-x", package, root], check=True, timeout=120)
    subprocess.run(["dpkg-deb", "-e", package, os.path.join(root, "DEBIAN")], check=True, timeout=120)


def field(name):
    return package_field(package, name)


def unit_lines():
    with open(os.path.join(root, UNIT), encoding="utf-8") as unit:
        return [line.strip() for line in unit if line.strip() and not line.startswith("#")]


class ControlTest(unittest.TestCase):
    def test_name_and_fields(self):
        architecture = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True, text=True,
                                      timeout=30).stdout.strip()
        self.assertEqual(field("Package"), "corvel-server")
        self.assertRegex(field("Version"), rf"^{re.escape(VERSION)}-[0-9]+$")
        self.assertEqual(os.path.basename(package), f"corvel-server_{field('Version')}_{architecture}.deb")
        self.assertEqual(field("Section"), "net")
        self.assertEqual(field("Description").splitlines()[0], "Level gallery server for Corvel and the Brugak")

    def test_depends_on_its_libraries_and_the_helpers_its_scripts_call(self):
        depends = package_depends(package)
        for needed in ("init-system-helpers", "libpqxx-6.4", "libsqlite3-0", "libssl3", "libcpp-httplib0.11"):
            self.assertIn(needed, depends)


class ContentsTest(unittest.TestCase):
    def test_file_list_owners_and_modes(self):
        files = set()
        for path, mode, owner in package_entries(package):
            self.assertEqual(owner, "root/root", path)
            if not mode.startswith("d"):
                self.assertEqual(mode, "-rwxr-xr-x" if path == PROGRAM else "-rw-r--r--", path)
                files.add(path)
        doc = "usr/share/doc/corvel-server"
        self.assertEqual(files, {PROGRAM, UNIT, "usr/share/man/man1/corvel-server.1.gz", f"{doc}/copyright",
                                 f"{doc}/changelog.Debian.gz", f"{doc}/DEPLOYING.md.gz",
                                 f"{doc}/examples/nginx/corvel-gallery.conf", f"{doc}/examples/postgresql/setup.sql",
                                 "usr/share/lintian/overrides/corvel-server"})

    def test_changelog_names_this_package(self):
        with gzip.open(os.path.join(root, "usr/share/doc/corvel-server/changelog.Debian.gz"), "rt") as changelog:
            self.assertTrue(changelog.readline().startswith(f"corvel-server ({field('Version')}) "))

    def test_only_the_maintainer_scripts_a_unit_needs(self):
        self.assertEqual(control_members(package), {"control", "md5sums"} | SCRIPTS)
        for script in SCRIPTS:
            with open(os.path.join(root, "DEBIAN", script), encoding="utf-8") as text:
                lines = text.read().splitlines()
            self.assertEqual(lines[0], "#!/bin/sh", script)
            self.assertIn("set -e", lines, script)
            self.assertEqual(os.stat(os.path.join(root, "DEBIAN", script)).st_mode & 0o777, 0o755, script)

    def test_lintian_finds_no_error_and_no_warning(self):
        status, said = lintian(package)
        self.assertEqual(status, 0, said)


class UnitTest(unittest.TestCase):
    def test_systemd_verifies_the_unit_with_the_packaged_program_and_manual_page(self):
        # The unpacked package stands in for /, with this machine's own units beside its unit.
        system = os.path.join(root, "lib", "systemd", "system")
        shutil.copytree("/lib/systemd/system", system, symlinks=True, dirs_exist_ok=True)
        self.addCleanup(shutil.rmtree, os.path.join(root, "lib"), True)
        result = subprocess.run(["systemd-analyze", "verify", f"--root={root}", os.path.join(root, UNIT)],
                                capture_output=True, text=True, timeout=120,
                                env={**os.environ, "MANPATH": os.path.join(root, "usr/share/man")})
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_the_sandbox_keeps_what_systemd_rates_ok(self):
        result = subprocess.run(["systemd-analyze", "security", "--offline=true", f"--threshold={MOST_EXPOSURE}",
                                 os.path.join(root, UNIT)], capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        lines = unit_lines()
        for sandbox in ("DynamicUser=yes", "StateDirectory=corvel-server", "ProtectSystem=strict", "NoNewPrivileges=yes"):
            self.assertIn(sandbox, lines)

    def test_the_units_command_starts_the_packaged_server(self):
        """ExecStart with the unit's environment, its state folder in a temporary one, and the address
        changed to a free port as a drop-in would."""
        state = tempfile.mkdtemp(prefix="corvel-server-state-")
        self.addCleanup(shutil.rmtree, state, True)
        environment = {}
        command = None
        for line in unit_lines():
            line = line.replace("%S", state)
            if line.startswith("Environment="):
                name, value = shlex.split(line.removeprefix("Environment="))[0].split("=", 1)
                environment[name] = value
            elif line.startswith("ExecStart="):
                command = line.removeprefix("ExecStart=")
        environment["CORVEL_LISTEN"] = "127.0.0.1:0"
        arguments = []
        for word in shlex.split(command):
            if re.fullmatch(r"\$\{\w+\}", word):
                arguments.append(environment[word[2:-1]])
            elif re.fullmatch(r"\$\w+", word):
                arguments.extend(environment[word[1:]].split())
            else:
                arguments.append(word)
        self.assertEqual(arguments[0], "/" + PROGRAM)
        os.makedirs(os.path.join(state, "corvel-server"))
        server = subprocess.Popen([os.path.join(root, PROGRAM), *arguments[1:]], cwd=os.path.join(state, "corvel-server"),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(server.stderr.close)
        self.addCleanup(server.stdout.close)
        self.addCleanup(server.wait, 30)
        self.addCleanup(server.kill)
        with selectors.DefaultSelector() as selector:
            selector.register(server.stdout, selectors.EVENT_READ)
            self.assertTrue(selector.select(30), "the server said nothing")
        found = re.fullmatch(r"listening on http://127\.0\.0\.1:(\d+)\n", server.stdout.readline())
        self.assertTrue(found)
        connection = http.client.HTTPConnection("127.0.0.1", int(found[1]), timeout=30)
        self.addCleanup(connection.close)
        connection.request("GET", "/api/v1/health")
        self.assertEqual(connection.getresponse().status, 200)
        self.assertTrue(os.path.exists(os.path.join(state, "corvel-server", "gallery.sqlite")))


class MaintainerScriptsTest(unittest.TestCase):
    """The scripts run with deb-systemd-helper and its kin replaced by programs that note their
    arguments, on a machine where systemd does not run (as in a container)."""

    def run_script(self, script, *arguments, was_enabled=True):
        bin_folder = tempfile.mkdtemp(prefix="corvel-server-scripts-")
        self.addCleanup(shutil.rmtree, bin_folder, True)
        calls = os.path.join(bin_folder, "calls")
        for helper in ("deb-systemd-helper", "deb-systemd-invoke", "systemctl"):
            with open(os.path.join(bin_folder, helper), "w", encoding="utf-8") as fake:
                fake.write(f'#!/bin/sh\necho "{helper} $*" >> "{calls}"\n[ "$2" != was-enabled ] || {str(was_enabled).lower()}\n')
            os.chmod(os.path.join(bin_folder, helper), 0o755)
        result = subprocess.run(["sh", os.path.join(root, "DEBIAN", script), *arguments], capture_output=True, text=True,
                                timeout=30, env={"PATH": f"{bin_folder}:/usr/bin:/bin"})
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        if not os.path.exists(calls):
            return []
        with open(calls, encoding="utf-8") as noted:
            return noted.read().splitlines()

    def test_each_step_asks_for_the_unit_by_its_name(self):
        unit = os.path.basename(UNIT)
        asked = [f"deb-systemd-helper unmask {unit}", f"deb-systemd-helper --quiet was-enabled {unit}"]
        cases = [
            # A first install enables it; an upgrade after the administrator disabled it keeps it so.
            (("postinst", "configure"), True, asked + [f"deb-systemd-helper enable {unit}"]),
            (("postinst", "configure", "1.0.0-1"), False, asked + [f"deb-systemd-helper update-state {unit}"]),
            (("prerm", "remove"), True, []),
            (("postrm", "remove"), True, [f"deb-systemd-helper mask {unit}"]),
            (("postrm", "purge"), True, [f"deb-systemd-helper purge {unit}", f"deb-systemd-helper unmask {unit}"]),
        ]
        for arguments, was_enabled, expected in cases:
            with self.subTest(arguments=arguments):
                self.assertEqual(self.run_script(*arguments, was_enabled=was_enabled), expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
