# The site's small server, scripts/serve-site.py, started for real on a free port and driven over HTTP
# as browsers and careless or hostile clients would: what it serves and refuses, how it bears silent
# and crowded clients, and how it tells a start that cannot be made.
import http.client
import os
import re
import resource
import selectors
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

SERVER = os.environ["CORVEL_SERVE_SITE"]
with open(os.environ["CORVEL_CONTENT_SECURITY_POLICY"]) as policy_file:
    POLICY = policy_file.read().strip()
# Seconds: a generous bound for "answered at all" on a shared, busy machine, never a measure of speed.
ANSWER_BOUND = 20


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)


def make_site(top):
    """A small site folder: pages, the types browsers insist on, folders without an index, and links
    that lead out of it to files beside it and to the whole file system."""
    site = os.path.join(top, "site")
    write(os.path.join(site, "index.html"), "<p>the game page</p>")
    write(os.path.join(site, "help", "index.html"), "<p>the help page</p>")
    write(os.path.join(site, "corvel.wasm"), "\0asm")
    write(os.path.join(site, "game.js"), "export {};")
    write(os.path.join(site, "manifest.webmanifest"), "{}")
    write(os.path.join(site, "levels", "level-01.dat"), "3 3\n")
    write(os.path.join(site, "icons", "icon-192.png"), "png")
    write(os.path.join(top, "outside", "secret.txt"), "the secret words")
    write(os.path.join(top, "outside", "index.html"), "<p>a page beside the site</p>")
    os.symlink(os.path.join(top, "outside", "secret.txt"), os.path.join(site, "secret.txt"))
    os.symlink(os.path.join(top, "outside"), os.path.join(site, "beside"))
    os.symlink("/", os.path.join(site, "everything"))
    os.symlink("index.html", os.path.join(site, "start.html"))
    return site


class Server:
    """serve-site.py on port 0, its address read from what it prints, its log kept in a file."""

    def __init__(self, site, *options, most_files=None):
        self.log = tempfile.TemporaryFile(mode="w+")
        limit = (lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (most_files, most_files))) if most_files else None
        self.process = subprocess.Popen([sys.executable, SERVER, site, "0", *options], stdout=subprocess.PIPE,
                                        stderr=self.log, text=True, preexec_fn=limit)
        self.port = int(self.first_line_address())

    def first_line_address(self):
        with selectors.DefaultSelector() as selector:
            selector.register(self.process.stdout, selectors.EVENT_READ)
            if not selector.select(ANSWER_BOUND):
                self.stop()
                raise AssertionError(f"the server printed nothing: {self.logged()}")
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not found:
            self.stop()
            raise AssertionError(f"the server printed no address: {line!r} {self.logged()}")
        return found[1]

    def logged(self):
        self.log.seek(0)
        return self.log.read()

    def get(self, path, method="GET"):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=ANSWER_BOUND)
        try:
            connection.request(method, path)
            answer = connection.getresponse()
            return answer, answer.read().decode("utf-8", "replace")
        finally:
            connection.close()

    def connect(self):
        return socket.create_connection(("127.0.0.1", self.port), timeout=ANSWER_BOUND)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(ANSWER_BOUND)
        self.process.stdout.close()
        self.log.close()


class SiteTestCase(unittest.TestCase):
    def setUp(self):
        top = tempfile.mkdtemp(prefix="corvel-serve-site-")
        self.addCleanup(shutil.rmtree, top, True)
        self.site = make_site(top)

    def start(self, *options, most_files=None):
        server = Server(self.site, *options, most_files=most_files)
        self.addCleanup(server.stop)
        return server

    def assertGamePageServed(self, server):
        answer, body = server.get("/")
        self.assertEqual((answer.status, body), (200, "<p>the game page</p>"), server.logged())


class WhatItServesTest(SiteTestCase):
    def test_serves_the_sites_files_only_each_with_its_type_and_policy(self):
        server = self.start()
        found = "File not found"
        # path, status, content type or (for a redirect) where to, what the answer must say, must not say
        cases = [
            ("/", 200, "text/html", "the game page", ""),
            ("/help/", 200, "text/html", "the help page", ""),
            ("/start.html", 200, "text/html", "the game page", ""),
            ("/corvel.wasm", 200, "application/wasm", "", ""),
            ("/game.js", 200, "text/javascript", "", ""),
            ("/manifest.webmanifest", 200, "application/manifest+json", "", ""),
            ("/help", 301, "/help/", "", ""),
            ("//help", 301, "/help/", "", ""),
            # Folders without an index are not listed.
            ("/levels/", 404, None, found, "level-01"),
            ("/levels", 404, None, found, "level-01"),
            ("/icons/", 404, None, found, "icon-192"),
            # Links out of the folder are not followed.
            ("/secret.txt", 404, None, found, "secret words"),
            ("/beside/", 404, None, found, "beside the site"),
            ("/beside/secret.txt", 404, None, found, "secret words"),
            ("/everything/", 404, None, found, "etc"),
            ("/everything/etc/passwd", 404, None, found, "root:"),
            # Paths no file can have.
            ("/%00", 404, None, found, ""),
            ("/index.html%00.js", 404, None, found, ""),
            ("/levels/%00/", 404, None, found, ""),
            ("/%ed%a0%80", 404, None, found, ""),
            ("/%ff", 404, None, found, ""),
            ("/..%2f..%2fetc%2fpasswd", 404, None, found, "root:"),
        ]
        for path, status, type_or_place, said, unsaid in cases:
            with self.subTest(path=path):
                answer, body = server.get(path)
                self.assertEqual(answer.status, status, body)
                where = "Location" if status == 301 else "Content-Type"
                if type_or_place:
                    self.assertEqual(answer.getheader(where, "").split(";")[0], type_or_place)
                self.assertIn(said, body)
                if unsaid:
                    self.assertNotIn(unsaid, body)
                self.assertTrue(answer.getheader("Content-Security-Policy", "").startswith(POLICY))
                self.assertIn("frame-ancestors 'none'", answer.getheader("Content-Security-Policy"))
                self.assertEqual(answer.getheader("X-Content-Type-Options"), "nosniff")
        self.assertGamePageServed(server)
        self.assertNotIn("Traceback", server.logged())


class CrowdTest(SiteTestCase):
    def test_silent_clients_past_its_file_descriptors_do_not_lock_out_a_real_one(self):
        # Far more connections than the server may open files, each saying nothing.
        server = self.start(most_files=64)
        silent = [server.connect() for _ in range(150)]
        self.addCleanup(lambda: [connection.close() for connection in silent])
        self.assertGamePageServed(server)
        self.assertGamePageServed(server)

    def test_lets_go_of_a_client_that_stops_talking(self):
        server = self.start("--idle-timeout", "1")
        for sent in (b"", b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"):
            with self.subTest(sent=sent), server.connect() as connection:
                connection.sendall(sent)
                self.assertEqual(connection.recv(4096), b"", "the server answered or kept the connection")
        self.assertGamePageServed(server)

    def test_twenty_clients_arriving_at_once_are_all_let_in(self):
        server = self.start()
        # Stopped, the server accepts nobody: only its queue of waiting connections lets them in.
        server.process.send_signal(signal.SIGSTOP)
        clients = [socket.socket() for _ in range(20)]
        self.addCleanup(lambda: [client.close() for client in clients])
        with selectors.DefaultSelector() as selector:
            for client in clients:
                client.setblocking(False)
                client.connect_ex(("127.0.0.1", server.port))
                selector.register(client, selectors.EVENT_WRITE)
            let_in = set()
            while len(let_in) < len(clients):
                ready = selector.select(ANSWER_BOUND)
                if not ready:
                    break
                for key, _ in ready:
                    selector.unregister(key.fileobj)
                    let_in.add(key.fileobj)
        server.process.send_signal(signal.SIGCONT)
        self.assertEqual(len(let_in), len(clients), "some clients were left waiting to connect")
        for client in clients:
            self.assertEqual(client.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR), 0)
            client.setblocking(True)
            client.settimeout(ANSWER_BOUND)
            client.sendall(b"GET / HTTP/1.0\r\n\r\n")
        for client in clients:
            with client.makefile("rb") as answer:
                self.assertTrue(answer.readline().startswith(b"HTTP/1.0 200"))


class StartTest(SiteTestCase):
    def run_server(self, *arguments):
        return subprocess.run([sys.executable, SERVER, *arguments], capture_output=True, text=True,
                              timeout=ANSWER_BOUND)

    def test_a_start_that_cannot_be_made_is_told_in_one_line(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            busy = str(taken.getsockname()[1])
            cases = [
                ([self.site, "abc"], "'abc' is not a port"),
                ([self.site, "70000"], "'70000' is not a port"),
                ([self.site, "-1"], "'-1' is not a port"),
                ([self.site, ""], "'' is not a port"),
                ([self.site, busy], f"cannot serve on 127.0.0.1 port {busy}: Address already in use"),
                ([self.site + "-missing", "0"], "-missing is not a folder"),
                ([self.site, "0", "--idle-timeout", "0"], "'0' is not a time"),
            ]
            for arguments, said in cases:
                with self.subTest(arguments=arguments[1:]):
                    ended = self.run_server(*arguments)
                    self.assertNotEqual(ended.returncode, 0)
                    self.assertEqual(ended.stdout, "")
                    self.assertEqual(ended.stderr.count("\n"), 1, ended.stderr)
                    self.assertIn(said, ended.stderr)

    def test_tells_the_port_it_took_when_given_port_0(self):
        server = self.start()
        self.assertNotEqual(server.port, 0)
        self.assertGamePageServed(server)

    def test_ctrl_c_stops_it_quietly(self):
        server = self.start()
        server.process.send_signal(signal.SIGINT)
        server.process.wait(ANSWER_BOUND)
        self.assertEqual(server.logged(), "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
