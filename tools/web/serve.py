#!/usr/bin/python3
"""Serves the browser build on 127.0.0.1 for ./play --web and the browser test.

usage: serve.py [--root DIR] [--port N] [--extra DIR] [--reports DIR]

Files come from ROOT (default build/web), with the WebAssembly and web app manifest MIME
types; with --extra, /test/NAME comes from that folder; with --reports, each POST to
/report is saved there as report-N.json (from any origin, so that a page served by another
server can report). The address is printed on the first line of standard output.
A file asked for with the build's version (?v=...) never changes, so the browser may keep
it; anything else (the page, its script, the manifest, the icons) is checked each time
(answered "not modified" when the browser's copy is current), so a visit always reads the
newest build and never downloads a file it already holds.
The browser test also reads which files were asked for (`requests`), which were sent
whole (`sent`), and has some refused (`refuse`: file name -> how many more times, -1 for
always).
"""
import argparse
import functools
import http.server
import os
import pathlib
import sys
import threading
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
        ".webmanifest": "application/manifest+json",
    }
    extra = None
    reports = None
    lock = threading.Lock()
    count = 0
    requests = None  # a list for each server: the paths asked for, in order
    refuse = None  # a dict for each server
    down = False  # True: every request is dropped unanswered, as with no network

    def do_GET(self):
        if self.down:
            self.close_connection = True
            return
        name = self.path.split("?", 1)[0]
        with Handler.lock:
            self.requests.append(name)
            left = self.refuse.get(pathlib.PurePosixPath(name).name, 0)
            if left > 0:
                self.refuse[pathlib.PurePosixPath(name).name] = left - 1
        if left != 0:
            self.send_error(503, "refused for the test")
            return
        self.status = None
        super().do_GET()
        if self.status == 200:
            with Handler.lock:
                self.sent.append(name)

    def send_response(self, code, message=None):
        self.status = code
        super().send_response(code, message)

    def translate_path(self, path):
        clean = path.split("?", 1)[0].split("#", 1)[0]
        if self.extra is not None and clean.startswith("/test/"):
            name = pathlib.PurePosixPath(clean).name
            return str(pathlib.Path(self.extra) / name)
        return super().translate_path(path)

    def end_headers(self):
        versioned = "v=" in urllib.parse.urlsplit(self.path).query
        if getattr(self, "status", None) == 200 and versioned:
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")
        self.send_header("Access-Control-Allow-Origin", "*")
        super().end_headers()

    def do_POST(self):
        if self.reports is None or self.path != "/report":
            self.send_error(404)
            return
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        with Handler.lock:
            Handler.count += 1
            target = pathlib.Path(self.reports) / f"report-{Handler.count}.json"
            target.write_bytes(body)
        self.send_response(204)
        self.end_headers()

    def log_message(self, format, *args):
        pass


def make_server(root, port=0, extra=None, reports=None):
    handler = type("BoundHandler", (Handler,), {"extra": extra, "reports": reports,
                                                "requests": [], "sent": [],
                                                "refuse": {}})
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", port), functools.partial(handler, directory=str(root)))
    server.handler = handler
    return server


def main():
    here = pathlib.Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description="Serves the browser build.")
    parser.add_argument("--root", default=str(here.parent.parent / "build" / "web"))
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--extra")
    parser.add_argument("--reports")
    options = parser.parse_args()
    if not (pathlib.Path(options.root) / "index.html").is_file():
        sys.exit(f"serve.py: no index.html in {options.root}; run tools/web-build")
    try:
        server = make_server(options.root, options.port, options.extra, options.reports)
    except OSError:  # the port is taken: any free one
        server = make_server(options.root, 0, options.extra, options.reports)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    print("Open that address in a browser; Ctrl+C stops serving.", file=sys.stderr)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
