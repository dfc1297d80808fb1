#!/usr/bin/env python3
"""Serves the web edition's site folder on 127.0.0.1 with the headers the site is made for: its
Content-Security-Policy and the types browsers insist on. It prints the address it serves, which
tells the port taken when given port 0."""
import argparse
import functools
import http.server
import os
import pathlib
import resource
import socket
import sys
import threading
import time

POLICY = (pathlib.Path(__file__).resolve().parent.parent / "platform/web/content-security-policy").read_text().strip()
PROGRAM = "serve-site.py"
HOST = "127.0.0.1"
# A client that sends nothing for this long, or stops reading, is let go; browsers open a fresh connection.
IDLE_TIMEOUT = 15.0
# At most this many connections at once, and fewer where they would run the server out of file
# descriptors: each takes one, and one more for the file it sends, and a few stay for the server's own.
MOST_CONNECTIONS = 256
OWN_DESCRIPTORS = 16


class Connections:
    """The open connections, at most `limit` at once. A connection is idle while it waits for its
    request; when all are taken, a newcomer closes the one idle longest, so that clients which connect
    and say nothing cannot lock the others out."""

    def __init__(self, limit):
        self.limit = limit
        self.count = 0
        self.idle_since = {}
        self.leaving = set()
        self.changed = threading.Condition()

    def make_room(self):
        with self.changed:
            while self.count >= self.limit:
                if self.idle_since and self.count - len(self.leaving) >= self.limit:
                    self.let_go(min(self.idle_since, key=self.idle_since.get))
                # Its thread sees the end of the stream and closes it; a busy one ends within the idle timeout.
                self.changed.wait()

    def let_go(self, connection):
        del self.idle_since[connection]
        self.leaving.add(connection)
        try:
            connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass  # already closed by its own thread, which is about to say so

    def opened(self, connection):
        with self.changed:
            self.count += 1
            self.idle_since[connection] = time.monotonic()

    def idle(self, connection):
        with self.changed:
            if connection not in self.idle_since and connection not in self.leaving:
                self.idle_since[connection] = time.monotonic()
                self.changed.notify_all()

    def busy(self, connection):
        with self.changed:
            self.idle_since.pop(connection, None)

    def closed(self, connection):
        with self.changed:
            self.count -= 1
            self.idle_since.pop(connection, None)
            self.leaving.discard(connection)
            self.changed.notify_all()


def connection_limit():
    soft, _ = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft == resource.RLIM_INFINITY:
        return MOST_CONNECTIONS
    return max(1, min(MOST_CONNECTIONS, (soft - OWN_DESCRIPTORS) // 2))


class SiteServer(http.server.ThreadingHTTPServer):
    # Browsers open several connections at once: a short queue would drop some and make them wait a second.
    request_queue_size = socket.SOMAXCONN

    def __init__(self, address, handler, connections, idle_timeout):
        self.connections = connections
        self.idle_timeout = idle_timeout
        super().__init__(address, handler)

    def server_activate(self):
        super().server_activate()
        # A client that left while we waited for room must not leave the accept waiting for the next one.
        self.socket.setblocking(False)

    def get_request(self):
        self.connections.make_room()
        connection, address = super().get_request()
        self.connections.opened(connection)
        return connection, address

    def shutdown_request(self, request):
        super().shutdown_request(request)
        self.connections.closed(request)

    def handle_error(self, request, client_address):
        fault = sys.exc_info()[1]
        # A client that leaves or stops reading halfway is everyday business, not a fault of the server's.
        if isinstance(fault, (ConnectionError, TimeoutError)):
            sys.stderr.write(f"the connection to {client_address[0]}:{client_address[1]} ended: {fault}\n")
        else:
            super().handle_error(request, client_address)


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
    }

    def setup(self):
        self.timeout = self.server.idle_timeout
        super().setup()

    def handle_one_request(self):
        self.server.connections.idle(self.connection)
        super().handle_one_request()

    def parse_request(self):
        understood = super().parse_request()
        if understood:
            self.server.connections.busy(self.connection)
        return understood

    def send_head(self):
        if not self.inside_site(self.translate_path(self.path)):
            self.send_error(http.server.HTTPStatus.NOT_FOUND, "File not found")
            return None
        return super().send_head()

    def inside_site(self, path):
        """Whether the path names a file of the site: no symbolic link leads out of the folder, and a
        folder counts only by its index.html. A path that no file can have (a NUL, a lone surrogate)
        names none."""
        try:
            if os.path.isdir(path):
                path = os.path.join(path, "index.html")
                if not os.path.isfile(path):
                    return False
            real = os.path.realpath(path)
        except ValueError:
            return False
        return os.path.commonpath([real, self.directory]) == self.directory

    def list_directory(self, path):
        # Only reached if a folder's index.html went away since it was checked: a folder is never listed.
        self.send_error(http.server.HTTPStatus.NOT_FOUND, "File not found")
        return None

    def end_headers(self):
        # Frames are refused here: a header can say so, a page's own policy cannot.
        self.send_header("Content-Security-Policy", POLICY + "; frame-ancestors 'none'")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()


class OneLineParser(argparse.ArgumentParser):
    def error(self, message):
        self.exit(2, f"{self.prog}: {message}\n")


def port_number(text):
    if not (text.isascii() and text.isdigit()) or int(text) > 65535:
        raise argparse.ArgumentTypeError(f"{text!r} is not a port: give a whole number from 0 to 65535")
    return int(text)


def seconds(text):
    try:
        value = float(text)
    except ValueError:
        value = 0.0
    if not 0 < value <= 86400:
        raise argparse.ArgumentTypeError(f"{text!r} is not a time: give a number of seconds above 0, a day at most")
    return value


def read_arguments():
    parser = OneLineParser(prog=PROGRAM, description=__doc__)
    parser.add_argument("folder", metavar="FOLDER", help="the site folder to serve")
    parser.add_argument("port", metavar="PORT", type=port_number, help="the port on 127.0.0.1, 0 for any free one")
    parser.add_argument("--idle-timeout", metavar="SECONDS", type=seconds, default=IDLE_TIMEOUT,
                        help=f"let go of a client silent for this long (default {IDLE_TIMEOUT:g})")
    arguments = parser.parse_args()
    if not os.path.isdir(arguments.folder):
        parser.error(f"{arguments.folder} is not a folder")
    return arguments


def main():
    arguments = read_arguments()
    site = os.path.realpath(arguments.folder)
    handler = functools.partial(SiteHandler, directory=site)
    try:
        server = SiteServer((HOST, arguments.port), handler, Connections(connection_limit()), arguments.idle_timeout)
    except OSError as fault:
        sys.exit(f"{PROGRAM}: cannot serve on {HOST} port {arguments.port}: {fault.strerror}")
    with server:
        print(f"Serving {arguments.folder} at http://{HOST}:{server.server_port}/", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    # Ctrl+C is how the server is stopped, whatever it was doing at the time.
    try:
        main()
    except KeyboardInterrupt:
        pass
