#!/usr/bin/python3
"""Serves the browser build on 127.0.0.1 for ./play --web and the browser test.

usage: serve.py [--root DIR] [--port N] [--extra DIR] [--reports DIR]

Files come from ROOT (default build/web), with the WebAssembly and web app manifest MIME
types; with --extra, /test/NAME comes from that folder; with --reports, each POST to
/report is saved there as report-N.json (from any origin, so that a page served by another
server can report). The address is printed on the first line of standard output.
The browser test also reads which files were asked for (`requests`) and has some refused
(`refuse`: file name -> how many more times, -1 for always).
"""
import argparse
import functools
import http.server
import os
import pathlib
import sys
import threading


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
        super().do_GET()

    def translate_path(self, path):
        clean = path.split("?", 1)[0].split("#", 1)[0]
        if self.extra is not None and clean.startswith("/test/"):
            name = pathlib.PurePosixPath(clean).name
            return str(pathlib.Path(self.extra) / name)
        return super().translate_path(path)

    def end_headers(self):
        # Every run reads the newest build.
        self.send_header("Cache-Control", "no-store")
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
                                                "requests": [], "refuse": {}})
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
