# The deployment a host copies, started for real on loopback: the shipped nginx configuration with a
# throwaway certificate in front of corvel-server (HTTPS only, the site served as corvel-server --site
# serves it, the API passed on with the client's address, no body refused that an instance would
# take, and a 503 in the API's own form when no instance answers), and PostgreSQL's role and database
# made by the shipped set-up, under which the server runs.
import http.client
import os
import socket
import ssl
import unittest
import urllib.parse
import warnings

import stack

SETUP_SQL = os.path.join(stack.SOURCE, "deploy", "postgresql", "setup.sql")


def write(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(content.encode() if isinstance(content, str) else content)


def make_site(top):
    """A site folder with a file of every type the site has, folders with and without an index, and
    links that lead out of it."""
    site = os.path.join(top, "site")
    for name in ("index.html", "help/index.html", "corvel.css", "game.js", "module.mjs", "corvel.wasm",
                 "manifest.webmanifest", "levels/index.json", "icons/icon-192.png", "icons/icon.svg", "favicon.ico",
                 "notes.txt", "levels/manifest.tsv", "data.xml", "font.woff2", "levels/01-4x4.dat"):
        write(os.path.join(site, name), f"the file {name}\n")
    os.makedirs(os.path.join(site, "empty"))
    write(os.path.join(top, "outside", "secret.txt"), "the secret words")
    os.symlink(os.path.join(top, "outside", "secret.txt"), os.path.join(site, "secret.txt"))
    os.symlink(os.path.join(top, "outside"), os.path.join(site, "beside"))
    return site


# Paths asked of both: those nginx must answer as corvel-server --site does (a file, a folder's
# index, a folder sent to its slash, a file that is not there), and those both must refuse, giving
# nothing from outside the site.
SAME = ["/", "/index.html", "/help/", "/help", "/corvel.css", "/game.js", "/module.mjs", "/corvel.wasm",
        "/manifest.webmanifest", "/levels/index.json", "/icons/icon-192.png", "/icons/icon.svg", "/favicon.ico",
        "/notes.txt", "/levels/manifest.tsv", "/data.xml", "/font.woff2", "/levels/01-4x4.dat", "/missing.html"]
REFUSED = ["/empty/", "/secret.txt", "/beside/secret.txt", "/../outside/secret.txt", "/%2e%2e/outside/secret.txt"]


class NginxInFront(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = stack.temporary_folder("corvel-deploy-")
        cls.site = make_site(folder)
        # The instance behind nginx allows one new player an address an hour, so that the address it
        # sees can be told; another serves the same site itself, to compare nginx with.
        cls.instance = stack.Instance(folder, os.path.join(folder, "gallery.sqlite"), "--limit", "players-per-address=1/hour")
        cls.beside = stack.Instance(folder, os.path.join(folder, "beside.sqlite"), "--site", cls.site)
        cls.nginx = stack.Nginx(os.path.join(folder, "nginx"), [cls.instance.port], cls.site)

    def api(self, port, address="127.0.0.1", tls=None):
        client = stack.Api(port, address, tls)
        self.addCleanup(client.close)
        return client

    def through_nginx(self, address="127.0.0.1"):
        return self.api(self.nginx.https_port, address, self.nginx.tls_context())

    def test_the_configuration_takes_without_a_warning(self):
        self.assertEqual(self.nginx.warnings, [])

    def test_plain_http_sends_browsers_to_https(self):
        status, answer, _ = self.api(self.nginx.http_port).request("GET", "/levels/?level=3")
        self.assertEqual(status, 301)
        self.assertEqual(answer.getheader("Location"), f"https://127.0.0.1/levels/?level=3")

    def test_tls_offers_http2_and_refuses_versions_before_1_2(self):
        with socket.create_connection(("127.0.0.1", self.nginx.https_port), timeout=stack.ANSWER_BOUND) as raw:
            with self.nginx.tls_context(("h2", "http/1.1")).wrap_socket(raw, server_hostname=stack.HOST_NAME) as tls:
                self.assertEqual(tls.selected_alpn_protocol(), "h2")
                self.assertIn(tls.version(), ("TLSv1.2", "TLSv1.3"))
        old = self.nginx.tls_context()
        with warnings.catch_warnings():  # Python frowns on the old versions this client asks for on purpose
            warnings.simplefilter("ignore", DeprecationWarning)
            old.minimum_version = ssl.TLSVersion.TLSv1
            old.maximum_version = ssl.TLSVersion.TLSv1_1
        old.set_ciphers("ALL:@SECLEVEL=0")
        with socket.create_connection(("127.0.0.1", self.nginx.https_port), timeout=stack.ANSWER_BOUND) as raw:
            with self.assertRaises(ssl.SSLError):
                old.wrap_socket(raw, server_hostname=stack.HOST_NAME)

    def test_the_site_is_served_as_corvel_server_serves_it(self):
        nginx, itself = self.api(self.nginx.https_port, tls=self.nginx.tls_context()), self.api(self.beside.port)
        for path in SAME + REFUSED:
            with self.subTest(path=path):
                status, answer, body = nginx.request("GET", path)
                expected_status, expected, expected_body = itself.request("GET", path)
                if path in REFUSED:
                    self.assertGreaterEqual(expected_status, 400)
                    self.assertGreaterEqual(status, 400)
                    self.assertNotIn("secret", str(body))
                else:
                    self.assertEqual(status, expected_status)
                    if status == 200:
                        self.assertEqual(body, expected_body)
                        self.assertEqual(answer.getheader("Content-Type"), expected.getheader("Content-Type"))
                    self.assertEqual(urllib.parse.urlsplit(answer.getheader("Location", "")).path,
                                     expected.getheader("Location", ""))
                self.assertEqual(answer.getheader("Content-Security-Policy"), expected.getheader("Content-Security-Policy"))
                self.assertEqual(answer.getheader("X-Content-Type-Options"), "nosniff")
                self.assertTrue(answer.getheader("Strict-Transport-Security", "").startswith("max-age="))

    def test_the_api_is_passed_to_the_instances(self):
        status, answer, body = self.through_nginx().request("GET", "/api/v1/health")
        self.assertEqual((status, body["engine"]), (200, "sqlite"))
        self.assertEqual(answer.getheader("Cache-Control"), "no-store")

    def test_the_clients_address_is_passed_on_and_a_forged_one_is_not(self):
        first, same, other = self.through_nginx("127.0.0.2"), self.through_nginx("127.0.0.2"), self.through_nginx("127.0.0.3")
        self.assertEqual(first.request("POST", "/api/v1/players", {"name": "First"})[0], 201)
        forged = same.request("POST", "/api/v1/players", {"name": "Again"}, headers={"X-Forwarded-For": "127.0.0.9"})
        self.assertEqual(forged[0], 429, forged[2])
        self.assertTrue(forged[1].getheader("Retry-After"))
        self.assertEqual(other.request("POST", "/api/v1/players", {"name": "Other"})[0], 201)

    def test_no_body_an_instance_would_take_is_refused_on_the_way(self):
        # Over nginx's default of 1 MB; and over the instances' own limit, which they refuse in JSON.
        for size in (1536 * 1024, 3 * 1024 * 1024):
            with self.subTest(size=size):
                body = b"{" + b" " * (size - 2) + b"}"
                status, _, answer = self.through_nginx().request("POST", "/api/v1/levels", body, token="x" * 43)
                expected_status, _, expected = self.api(self.instance.port).request("POST", "/api/v1/levels", body, token="x" * 43)
                self.assertEqual(status, expected_status)
                self.assertEqual(answer, expected)

    def test_no_instance_answering_is_told_as_the_apis_503(self):
        folder = stack.temporary_folder("corvel-deploy-down-")
        nobody = stack.free_port()
        nginx = stack.Nginx(folder, [nobody], self.site)
        api = self.api(nginx.https_port, tls=nginx.tls_context())
        for method, path, body in (("GET", "/api/v1/levels", None), ("POST", "/api/v1/players", {"name": "Lost"})):
            with self.subTest(method=method):
                status, answer, error = api.request(method, path, body)
                self.assertEqual(status, 503)
                self.assertEqual(answer.getheader("Content-Type"), "application/json")
                self.assertTrue(int(answer.getheader("Retry-After")) > 0)
                self.assertIn("try again", error["error"])


class PostgresSetUp(unittest.TestCase):
    def test_the_server_runs_under_the_role_the_set_up_makes(self):
        cluster = stack.Postgres()
        for _ in range(2):  # running it again changes nothing
            cluster.psql("SELECT 1", "postgres", "-f", SETUP_SQL)
        role = cluster.psql("SELECT rolsuper, rolcreatedb, rolcreaterole, rolcanlogin FROM pg_roles WHERE rolname = 'corvel-server'")
        self.assertEqual(role, [["f", "f", "f", "t"]])
        folder = stack.temporary_folder("corvel-deploy-role-")
        address = cluster.on("corvel_gallery").replace("user=corvel", "user=corvel-server")
        instance = stack.Instance(folder, address)
        api = stack.Api(instance.port)
        status, _, player = api.request("POST", "/api/v1/players", {"name": "Host"})
        self.assertEqual(status, 201, player)
        level = stack.level_file("01-4x4.dat")
        status, _, published = api.request("POST", "/api/v1/levels", {"level": stack.encoded_level(level), "title": "First"},
                                           token=player["token"])
        self.assertEqual(status, 201, published)
        status, _, result = api.request("POST", f"/api/v1/levels/{published['id']}/results",
                                        {"keys": stack.winning_keys(level)}, token=player["token"])
        self.assertEqual((status, result.get("outcome")), (201, "escaped"), result)
        # Another role of the cluster cannot even connect to the gallery's database.
        cluster.psql("CREATE ROLE stranger LOGIN")
        with self.assertRaises(Exception):
            stack.subprocess.run(["psql", "-X", "-c", "SELECT 1", address.replace("user=corvel-server", "user=stranger")],
                                 check=True, capture_output=True, timeout=stack.ANSWER_BOUND)


if __name__ == "__main__":
    unittest.main(verbosity=2)
