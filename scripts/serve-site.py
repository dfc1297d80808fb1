#!/usr/bin/env python3
"""Serves the web edition's site folder on 127.0.0.1 with the headers the site is made for: its
Content-Security-Policy and the types browsers insist on. It prints the address it serves, which
tells the port taken when given port 0."""
import argparse
import functools
import http.server
import os
import pathlib
import sys

POLICY = (pathlib.Path(__file__).resolve().parent.parent / "platform/web/content-security-policy").read_text().strip()
PROGRAM = "serve-site.py"
HOST = "127.0.0.1"
class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
    }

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


def read_arguments():
    parser = OneLineParser(prog=PROGRAM, description=__doc__)
    parser.add_argument("folder", metavar="FOLDER", help="the site folder to serve")
    parser.add_argument("port", metavar="PORT", type=port_number, help="the port on 127.0.0.1, 0 for any free one")
    arguments = parser.parse_args()
    if not os.path.isdir(arguments.folder):
        parser.error(f"{arguments.folder} is not a folder")
    return arguments


def main():
    arguments = read_arguments()
    site = os.path.realpath(arguments.folder)
    handler = functools.partial(SiteHandler, directory=site)
    try:
        server = http.server.ThreadingHTTPServer((HOST, arguments.port), handler)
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
