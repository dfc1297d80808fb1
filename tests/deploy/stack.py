"""The gallery as a host runs it, on loopback: corvel-server instances, the shipped nginx configuration
in front of them with a throwaway certificate, a throwaway PostgreSQL cluster, and clients that each
connect from an address of their own (127.0.0.0/8 is all loopback). Every process started here is
ended when the test program ends, also when a test fails or the program is stopped: servers and
nginx die with it (their parent-death signal), and the cluster is stopped by the cleanups."""
import atexit
import base64
import http.client
import json
import os
import re
import selectors
import shutil
import signal
import socket
import ssl
import subprocess
import tempfile
import time

SERVER = os.environ["CORVEL_SERVER"]
LEVEL_TOOL = os.environ["CORVEL_LEVEL_TOOL"]
NGINX_CONF = os.environ["CORVEL_NGINX_CONF"]
PG_CLUSTER = os.environ["CORVEL_PG_CLUSTER"]
SOURCE = os.environ["CORVEL_SOURCE_DIR"]
# Seconds: generous bounds for "answered at all" on a shared, busy machine, never a measure of speed.
START_BOUND = 30
ANSWER_BOUND = 20
# The name the throwaway certificate is made for, which the shipped configuration serves.
HOST_NAME = "gallery.example.org"

_cleanups = []


def on_exit(action):
    """Runs `action` when the test program ends, the last registered first."""
    _cleanups.append(action)


def _clean_up():
    while _cleanups:
        try:
            _cleanups.pop()()
        except Exception as error:  # one cleanup's failure must not keep the others from running
            print(f"cleanup failed: {error}")


def _stopped(signum, _frame):
    _clean_up()
    raise SystemExit(128 + signum)


atexit.register(_clean_up)
signal.signal(signal.SIGTERM, _stopped)


def temporary_folder(prefix):
    """A folder that others may read (nginx's workers and PostgreSQL run as other users), removed at the end."""
    folder = tempfile.mkdtemp(prefix=prefix)
    os.chmod(folder, 0o755)
    on_exit(lambda: shutil.rmtree(folder, ignore_errors=True))
    return folder


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start(arguments, log_path, **options):
    """A program in a process group of its own that is killed when this program dies, its stderr in log_path."""
    log = open(log_path, "ab")
    process = subprocess.Popen(["setpriv", "--pdeathsig", "SIGKILL", "--", *arguments], stderr=log,
                               start_new_session=True, **options)
    log.close()
    on_exit(lambda: kill_group(process))
    return process


def kill_group(process, signum=signal.SIGKILL):
    if process.poll() is None:
        try:
            os.killpg(process.pid, signum)
        except ProcessLookupError:
            pass
        process.wait(timeout=START_BOUND)


def read_file(path):
    with open(path, encoding="utf-8", errors="replace") as file:
        return file.read()


class Instance:
    """One corvel-server on 127.0.0.1:port (a free one unless given), on an SQLite file or a
    PostgreSQL address, trusting the proxy on 127.0.0.1."""

    def __init__(self, folder, database, *options, port=None):
        self.folder = folder
        self.database = database
        self.options = ["--trusted-proxy", "127.0.0.1", *options]
        self.port = port or free_port()
        self.log_path = os.path.join(folder, f"server-{self.port}.log")
        self.process = None
        self.start()

    def start(self):
        self.process = start([SERVER, "--listen", f"127.0.0.1:{self.port}", "--db", self.database, *self.options],
                             self.log_path, stdout=subprocess.PIPE)
        with selectors.DefaultSelector() as selector:
            selector.register(self.process.stdout, selectors.EVENT_READ)
            line = self.process.stdout.readline().decode() if selector.select(START_BOUND) else ""
        self.process.stdout.close()  # the one line it prints
        if not line.startswith(f"listening on http://127.0.0.1:{self.port}"):
            kill_group(self.process)
            raise AssertionError(f"corvel-server did not start: {line!r}\n{self.log()}")

    def kill(self):
        """SIGKILL, as a crash: nothing of the server's runs after it."""
        kill_group(self.process)

    def stop(self):
        kill_group(self.process, signal.SIGTERM)

    def log(self):
        return read_file(self.log_path)

    def client_hashes(self):
        """The clients of its access log, each a hash of an address."""
        return set(re.findall(r" client ([0-9a-f]+)$", self.log(), re.MULTILINE))


def make_certificate(folder):
    """A self-signed certificate for HOST_NAME and 127.0.0.1, a day long: its file and its key's."""
    certificate, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", f"/CN={HOST_NAME}",
                    "-addext", f"subjectAltName=DNS:{HOST_NAME},IP:127.0.0.1", "-keyout", key, "-out", certificate],
                   check=True, capture_output=True, timeout=START_BOUND)
    return certificate, key


def shipped_configuration(*, http_port, https_port, upstreams, site, certificate, key):
    """The shipped nginx configuration with this machine's parts put in: loopback ports instead of
    80 and 443 (and no IPv6), the throwaway certificate, the site folder and the instances. Every
    part must be found exactly once, so that the test notices when the configuration changes shape."""
    with open(NGINX_CONF, encoding="utf-8") as file:
        text = file.read()
    instance = "    server 127.0.0.1:8080 max_fails=1 fail_timeout=5s;\n"
    replacements = [
        ("    listen 80;\n", f"    listen 127.0.0.1:{http_port};\n"),
        ("    listen [::]:80;\n", ""),
        ("    listen 443 ssl http2;\n", f"    listen 127.0.0.1:{https_port} ssl http2;\n"),
        ("    listen [::]:443 ssl http2;\n", ""),
        (f"/etc/letsencrypt/live/{HOST_NAME}/fullchain.pem", certificate),
        (f"/etc/letsencrypt/live/{HOST_NAME}/privkey.pem", key),
        ("root /var/www/corvel-gallery;", f"root {site};"),
        (instance, "".join(instance.replace("8080", str(port)) for port in upstreams)),
    ]
    for old, new in replacements:
        if text.count(old) != 1:
            raise AssertionError(f"the shipped nginx configuration has {text.count(old)} of {old!r}, not one")
        text = text.replace(old, new)
    return text


class Nginx:
    """nginx in the foreground with the shipped configuration, as the http block of a configuration
    of its own (its pid, logs and temporary files in its folder)."""

    def __init__(self, folder, upstreams, site):
        self.folder = folder
        os.makedirs(folder, mode=0o755, exist_ok=True)
        self.http_port, self.https_port = free_port(), free_port()
        self.certificate, key = make_certificate(folder)
        with open(os.path.join(folder, "corvel-gallery.conf"), "w", encoding="utf-8") as file:
            file.write(shipped_configuration(http_port=self.http_port, https_port=self.https_port, upstreams=upstreams,
                                             site=site, certificate=self.certificate, key=key))
        self.error_log = os.path.join(folder, "error.log")
        temporary = "".join(f"    {kind}_temp_path {folder}/{kind};\n"
                            for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        with open(os.path.join(folder, "nginx.conf"), "w", encoding="utf-8") as file:
            file.write(f"pid {folder}/nginx.pid;\nerror_log {self.error_log};\nworker_processes 2;\n"
                       f"events {{ worker_connections 512; }}\n"
                       f"http {{\n    access_log {folder}/access.log;\n{temporary}"
                       f"    include {folder}/corvel-gallery.conf;\n}}\n")
        command = ["nginx", "-p", folder, "-e", self.error_log, "-c", os.path.join(folder, "nginx.conf")]
        checked = subprocess.run([*command, "-t"], capture_output=True, text=True, timeout=START_BOUND)
        if checked.returncode != 0:
            raise AssertionError(f"nginx -t refused the configuration:\n{checked.stderr}")
        self.warnings = [line for line in checked.stderr.splitlines() if "[warn]" in line or "[emerg]" in line]
        self.process = start([*command, "-g", "daemon off;"], os.path.join(folder, "nginx.out"))
        deadline = time.monotonic() + START_BOUND
        while not answers(self.https_port):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise AssertionError(f"nginx did not start:\n{read_file(self.error_log)}")
            time.sleep(0.05)

    def tls_context(self, protocols=("http/1.1",)):
        """Trusting the throwaway certificate, offering these protocols (Python's client speaks HTTP/1.1)."""
        context = ssl.create_default_context(cafile=self.certificate)
        context.set_alpn_protocols(list(protocols))
        return context


def answers(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


class Postgres:
    """A throwaway PostgreSQL cluster (tests/server/pg_cluster.sh), listening on a socket in its folder."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="corvel-deploy-pg-")
        on_exit(self.remove)
        self.address = self.script("start").strip()
        self.made = 0

    def script(self, command):
        return subprocess.run([PG_CLUSTER, command, self.folder], check=True, capture_output=True, text=True,
                              timeout=120).stdout

    def halt(self):
        """pg_ctl stop -m immediate: as a crash, nothing written after it."""
        self.script("halt")

    def resume(self):
        self.script("resume")

    def remove(self):
        self.script("stop")

    def on(self, database):
        """The address of another database of the cluster."""
        return self.address.replace("/postgres?", f"/{database}?")

    def psql(self, sql, database="postgres", *options):
        """Rows of `sql` on the database as the cluster's superuser, each a list of texts."""
        done = subprocess.run(["psql", "-X", "-v", "ON_ERROR_STOP=1", "-A", "-t", "-F", "\t", *options,
                               "-c", sql, self.on(database)], check=True, capture_output=True, text=True,
                              timeout=ANSWER_BOUND)
        return [line.split("\t") for line in done.stdout.splitlines() if line]

    def fresh_database(self):
        """The address of a new, empty database."""
        self.made += 1
        name = f"gallery_{self.made}"
        self.psql(f"CREATE DATABASE {name}")
        return self.on(name)


class Api:
    """A client of the gallery's API that connects from its own loopback address: to nginx over TLS,
    or to an instance straight. Each request waits at most ANSWER_BOUND seconds."""

    def __init__(self, port, address="127.0.0.1", tls=None):
        self.port, self.address, self.tls = port, address, tls
        self.connection = None

    def connect(self):
        if self.tls:
            return http.client.HTTPSConnection("127.0.0.1", self.port, context=self.tls, timeout=ANSWER_BOUND,
                                               source_address=(self.address, 0))
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=ANSWER_BOUND, source_address=(self.address, 0))

    def request(self, method, path, body=None, token=None, key=None, headers=()):
        """(status, headers, body as JSON, or as text when it is not); raises OSError (or
        http.client's errors) when no answer came, after which the next request connects afresh."""
        sent = dict(headers)
        if token:
            sent["Authorization"] = f"Bearer {token}"
        if key:
            sent["Idempotency-Key"] = key
        if body is not None and not isinstance(body, (bytes, str)):
            body = json.dumps(body)
            sent["Content-Type"] = "application/json"
        if self.connection is None:
            self.connection = self.connect()
        try:
            self.connection.request(method, path, body=body, headers=sent)
            answer = self.connection.getresponse()
            raw = answer.read()
        except (OSError, http.client.HTTPException):
            self.close()
            raise
        if answer.getheader("Connection", "").lower() == "close":
            self.close()
        try:
            parsed = json.loads(raw)
        except ValueError:
            parsed = raw.decode(errors="replace")
        return answer.status, answer, parsed

    def close(self):
        if self.connection is not None:
            self.connection.close()
            self.connection = None


def level_file(name):
    return os.path.join(SOURCE, "levels", name)


def pack_level_names():
    """The pack's level files in playing order, asked of the folder so that a new pack needs no edit here."""
    return sorted(name for name in os.listdir(os.path.join(SOURCE, "levels"))
                  if name.endswith(".dat") and name[:2].isdigit())


def encoded_level(path):
    with open(path, "rb") as file:
        return base64.urlsafe_b64encode(file.read()).rstrip(b"=").decode()


def winning_keys(path):
    """A shortest win of the level, as corvel-level solve gives it."""
    solved = subprocess.run([LEVEL_TOOL, "solve", "--json", path], check=True, capture_output=True, text=True,
                            timeout=ANSWER_BOUND)
    return json.loads(solved.stdout)["keys"]
