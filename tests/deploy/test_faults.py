# Faults the gallery survives behind the proxy, on loopback with the parts a host runs: the shipped
# nginx configuration in front of two corvel-server instances on a throwaway PostgreSQL cluster (or
# one on SQLite), and a steady load of clients, each from an address of its own, posting results and
# votes with an Idempotency-Key and sending a request again, with its key, until it is answered, as
# the site's pages do. An instance killed, PostgreSQL stopped hard and started again, an SQLite
# instance killed and started again: afterwards every answered result is stored exactly once and
# every vote is the last one its player was answered. Backups of both engines, taken under the same
# load, restore every row. Every run is bounded in requests and in time.
import http.client
import os
import shutil
import sqlite3
import subprocess
import threading
import time
import unittest
import uuid

import stack

# The first level, and two from further on, of different sizes and lengths.
LEVELS = [stack.pack_level_names()[i] for i in (0, 14, 17)]
CLIENTS = 16
REQUESTS = 40  # of each client: results, and every fifth a vote
VOTES = [1, -1, 0, 1, -1]
# Seconds a whole load may take, faults and retries included: far above what it needs.
LOAD_BOUND = 120
# A client that was told to come back later comes back after Retry-After, or this, whichever is
# shorter: the test's clients are impatient, within reason.
MOST_PAUSE = 0.2


class Client(threading.Thread):
    """One player at one address, sending REQUESTS writes one after another through nginx."""

    def __init__(self, load, address):
        super().__init__(daemon=True)
        self.load, self.address = load, address
        self.api = stack.Api(load.nginx.https_port, address, load.nginx.tls_context())
        status, _, player = self.send("POST", "/api/v1/players", {"name": f"Client {address}"})
        if status != 201:
            raise AssertionError(f"no player at {address}: {status} {player}")
        self.token = player["token"]
        self.results = {level: 0 for level in load.levels}  # answered, by level
        self.votes = {}  # the last vote answered, by level
        self.busy = []  # (status, Retry-After) of each answer that said to come back later
        self.failure = None

    def send(self, method, path, body, token=None):
        """Sends until answered, with one Idempotency-Key for every try; the answer."""
        key = str(uuid.uuid4())
        while time.monotonic() < self.load.deadline:
            try:
                status, answer, parsed = self.api.request(method, path, body, token=token, key=key)
            except (OSError, http.client.HTTPException):
                time.sleep(MOST_PAUSE)  # the connection broke: the proxy may be moving this client
                continue
            if status not in (502, 503):
                return status, answer, parsed
            retry_after = answer.getheader("Retry-After")
            self.busy.append((status, retry_after))
            time.sleep(min(float(retry_after or MOST_PAUSE), MOST_PAUSE))
        raise TimeoutError(f"{method} {path} was not answered within {LOAD_BOUND} s")

    def run(self):
        try:
            for i in range(REQUESTS):
                level = self.load.levels[i % len(self.load.levels)]
                if i % 5 == 4:
                    vote = VOTES[(i // 5) % len(VOTES)]
                    status, _, answer = self.send("PUT", f"/api/v1/levels/{level}/vote", {"vote": vote}, self.token)
                    if status != 200:
                        raise AssertionError(f"vote: {status} {answer}")
                    self.votes[level] = vote
                else:
                    status, _, answer = self.send("POST", f"/api/v1/levels/{level}/results",
                                                  {"keys": self.load.keys[level]}, self.token)
                    if status != 201:
                        raise AssertionError(f"result: {status} {answer}")
                    self.results[level] += 1
                self.load.answered.release()
        except Exception as error:  # told by the test, which joins every client
            self.failure = error
        finally:
            self.api.close()


class Load:
    """The gallery's levels, published through nginx, and CLIENTS clients ready to play them."""

    def __init__(self, nginx):
        self.nginx = nginx
        self.deadline = time.monotonic() + LOAD_BOUND
        self.answered = threading.Semaphore(0)
        author = stack.Api(nginx.https_port, "127.0.0.100", nginx.tls_context())
        status, _, player = author.request("POST", "/api/v1/players", {"name": "Author"})
        assert status == 201, player
        self.levels, self.keys = [], {}
        for name in LEVELS:
            path = stack.level_file(name)
            status, _, level = author.request("POST", "/api/v1/levels", {"level": stack.encoded_level(path), "title": name},
                                              token=player["token"])
            assert status == 201, level
            self.levels.append(level["id"])
            self.keys[level["id"]] = stack.winning_keys(path)
        author.close()
        self.clients = [Client(self, f"127.0.0.{10 + i}") for i in range(CLIENTS)]

    def start(self):
        for client in self.clients:
            client.start()

    def wait_for_answers(self, count):
        """Until `count` writes have been answered since the start."""
        for _ in range(count):
            if not self.answered.acquire(timeout=max(0, self.deadline - time.monotonic())):
                raise AssertionError(f"fewer than {count} writes answered within {LOAD_BOUND} s")

    def finish(self):
        for client in self.clients:
            client.join(max(0, self.deadline - time.monotonic()))
        failures = [f"{client.address}: {client.failure}" for client in self.clients if client.failure or client.is_alive()]
        assert not failures, failures

    def answered_results(self):
        """Results answered so far, by level."""
        return {level: sum(client.results[level] for client in self.clients) for level in self.levels}

    def votes(self, level, vote):
        return sum(1 for client in self.clients if client.votes.get(level) == vote)

    def busy_answers(self):
        return [busy for client in self.clients for busy in client.busy]


class FaultTest(unittest.TestCase):
    def folder(self):
        return stack.temporary_folder("corvel-faults-")

    def behind_nginx(self, folder, *instances):
        return stack.Nginx(os.path.join(folder, "nginx"), [instance.port for instance in instances], folder)

    def assert_stored_exactly_once(self, load, port, results_by_level):
        """Each level's plays, and its rows of results, are the results answered; its likes and
        dislikes the last votes answered."""
        api = stack.Api(port)
        self.addCleanup(api.close)
        answered = load.answered_results()
        for level in load.levels:
            with self.subTest(level=level):
                status, _, shown = api.request("GET", f"/api/v1/levels/{level}")
                self.assertEqual(status, 200, shown)
                self.assertEqual(shown["plays"], answered[level])
                self.assertEqual(results_by_level.get(level, 0), answered[level])
                self.assertEqual((shown["likes"], shown["dislikes"]), (load.votes(level, 1), load.votes(level, -1)))


def postgres_results(cluster, database):
    return {level: int(count) for level, count in
            cluster.psql("SELECT level_id, COUNT(*) FROM results GROUP BY level_id", database)}


def sqlite_results(path):
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as database:
        return dict(database.execute("SELECT level_id, COUNT(*) FROM results GROUP BY level_id").fetchall())


def database_name(address):
    return address.split("/")[3].split("?")[0]


class TwoInstancesOnPostgres(FaultTest):
    @classmethod
    def setUpClass(cls):
        cls.cluster = stack.Postgres()

    def setUp(self):
        self.address = self.cluster.fresh_database()
        folder = self.folder()
        self.instances = [stack.Instance(folder, self.address) for _ in range(2)]
        self.nginx = self.behind_nginx(folder, *self.instances)
        self.load = Load(self.nginx)

    def stored(self):
        return postgres_results(self.cluster, database_name(self.address))

    def test_an_instance_killed_mid_load_loses_and_doubles_nothing(self):
        self.load.start()
        self.load.wait_for_answers(CLIENTS * REQUESTS // 3)
        killed, survivor = self.instances
        killed.kill()
        self.load.finish()
        self.assert_stored_exactly_once(self.load, survivor.port, self.stored())
        # Both served the load before the kill, and each client's own address reached them.
        self.assertTrue(killed.client_hashes())
        self.assertGreaterEqual(len(survivor.client_hashes()), CLIENTS)

    def test_postgres_stopped_hard_and_started_again_mid_load(self):
        self.load.start()
        self.load.wait_for_answers(CLIENTS * REQUESTS // 3)
        self.cluster.halt()
        # Away long enough for clients to be told so.
        deadline = time.monotonic() + stack.ANSWER_BOUND
        while not self.load.busy_answers() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.cluster.resume()
        self.load.finish()
        busy = self.load.busy_answers()
        self.assertTrue(busy)
        self.assertTrue(all(status == 503 and retry_after for status, retry_after in busy), busy)
        self.assert_stored_exactly_once(self.load, self.instances[0].port, self.stored())
        # Each instance answers from the database again, by itself.
        for instance in self.instances:
            api = stack.Api(instance.port)
            self.addCleanup(api.close)
            self.assertEqual(api.request("GET", f"/api/v1/levels/{self.load.levels[0]}")[0], 200)

    def test_a_backup_under_load_restores_every_row_answered_before_it(self):
        folder = self.folder()
        dump = os.path.join(folder, "gallery.dump")
        self.load.start()
        self.load.wait_for_answers(CLIENTS * REQUESTS // 3)
        before = self.load.answered_results()
        subprocess.run(["pg_dump", "--format=custom", f"--file={dump}", self.address], check=True, timeout=stack.ANSWER_BOUND)
        after = self.load.answered_results()
        self.load.finish()
        restored = self.restored(dump)
        instance = stack.Instance(folder, restored)
        api = stack.Api(instance.port)
        self.addCleanup(api.close)
        restored_rows = postgres_results(self.cluster, database_name(restored))
        for level in self.load.levels:
            with self.subTest(level=level):
                plays = api.request("GET", f"/api/v1/levels/{level}")[2]["plays"]
                self.assertEqual(restored_rows.get(level, 0), plays)
                self.assertGreaterEqual(plays, before[level])
                self.assertLessEqual(plays, after[level] + CLIENTS)  # at most one in flight a client
        # Taken when nothing writes, a backup restores every row of every table as it was.
        dump_at_rest = os.path.join(folder, "at-rest.dump")
        subprocess.run(["pg_dump", "--format=custom", f"--file={dump_at_rest}", self.address], check=True, timeout=stack.ANSWER_BOUND)
        source, copy = database_name(self.address), database_name(self.restored(dump_at_rest))
        tables = [row[0] for row in self.cluster.psql(
            "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' ORDER BY 1", source)]
        self.assertIn("results", tables)
        for table in tables:
            with self.subTest(table=table):
                everything = f"SELECT * FROM {table} ORDER BY 1, 2"
                self.assertEqual(self.cluster.psql(everything, copy), self.cluster.psql(everything, source))

    def restored(self, dump):
        """A new database restored from the dump; its address."""
        address = self.cluster.fresh_database()
        subprocess.run(["pg_restore", "--exit-on-error", "--no-owner", f"--dbname={address}", dump], check=True,
                       timeout=stack.ANSWER_BOUND)
        return address


class OneInstanceOnSqlite(FaultTest):
    def setUp(self):
        self.work = self.folder()
        self.database = os.path.join(self.work, "gallery.sqlite")
        self.instance = stack.Instance(self.work, self.database)
        self.nginx = self.behind_nginx(self.work, self.instance)
        self.load = Load(self.nginx)

    def test_killed_mid_load_and_started_again_it_loses_and_doubles_nothing(self):
        self.load.start()
        self.load.wait_for_answers(CLIENTS * REQUESTS // 3)
        self.instance.kill()
        # Down long enough for clients to be told so by nginx.
        deadline = time.monotonic() + stack.ANSWER_BOUND
        while not self.load.busy_answers() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.instance.start()
        self.load.finish()
        self.assertTrue(self.load.busy_answers())
        self.assert_stored_exactly_once(self.load, self.instance.port, sqlite_results(self.database))

    def test_an_online_backup_under_load_restores_every_row_answered_before_it(self):
        backup = os.path.join(self.work, "backup.sqlite")
        self.load.start()
        self.load.wait_for_answers(CLIENTS * REQUESTS // 3)
        before = self.load.answered_results()
        # SQLite's online backup, as the host runs it beside the running server.
        subprocess.run(["sqlite3", self.database, f".backup '{backup}'"], check=True, timeout=stack.ANSWER_BOUND)
        after = self.load.answered_results()
        self.load.finish()
        with sqlite3.connect(backup) as copy:
            self.assertEqual(copy.execute("PRAGMA integrity_check").fetchall(), [("ok",)])
        # Restored as a host would: the backup put in place of the file, and a server started on it.
        restored_folder = self.folder()
        restored = os.path.join(restored_folder, "gallery.sqlite")
        shutil.copyfile(backup, restored)
        instance = stack.Instance(restored_folder, restored)
        api = stack.Api(instance.port)
        self.addCleanup(api.close)
        rows = sqlite_results(restored)
        for level in self.load.levels:
            with self.subTest(level=level):
                plays = api.request("GET", f"/api/v1/levels/{level}")[2]["plays"]
                self.assertEqual(rows.get(level, 0), plays)
                self.assertGreaterEqual(plays, before[level])
                self.assertLessEqual(plays, after[level] + CLIENTS)
        # Taken when nothing writes, it holds every row of every table as it was.
        at_rest = os.path.join(self.work, "at-rest.sqlite")
        subprocess.run(["sqlite3", self.database, f".backup '{at_rest}'"], check=True, timeout=stack.ANSWER_BOUND)
        with sqlite3.connect(f"file:{self.database}?mode=ro", uri=True) as source, sqlite3.connect(at_rest) as copy:
            tables = [row[0] for row in source.execute("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY 1")]
            self.assertIn("results", tables)
            for table in tables:
                with self.subTest(table=table):
                    everything = f"SELECT * FROM {table} ORDER BY 1, 2"
                    self.assertEqual(copy.execute(everything).fetchall(), source.execute(everything).fetchall())


if __name__ == "__main__":
    unittest.main(verbosity=2)
