#!/usr/bin/python3
"""Plays the browser build in headless Chromium (SwiftShader's WebGL 2) and checks it:
the title screen is drawn, Play opens the game, a counting turn completes, a setting
written in one visit is there after a reload, and a browser without WebGL 2 is told so. Each visit runs an automation script (the
desktop's script language) given to the page; the page posts the run's dump, the end
of its log and a picture of its canvas to the local server, which this script reads.

usage: browser_test.py [--root build/web] [--keep DIR] [--timeout SECONDS]
Exit status 0 when every check passed; 77 when Chromium is not installed.
"""
import argparse
import base64
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import serve  # noqa: E402

# Title, then Play: the loading screen, the game; the first Tallo is tapped and its one
# figure counted; the turn ends (celebration, the video in English, the glide on).
FIRST_VISIT = """\
wait 4
log web-test: title
tap Canvas/Play
wait 6
log web-test: game
key Space
wait 2
key Space
wait 14
log web-test: counted
quit
"""

# The reload: the Tallo reached in the first visit is stored.
SECOND_VISIT = """\
wait 2
log web-test: reloaded
quit
"""


def chromium_command(user_data, url, size):
    command = [shutil.which("chromium") or "chromium", "--headless",
               "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--no-first-run", "--no-default-browser-check",
               "--autoplay-policy=no-user-gesture-required",
               f"--window-size={size[0]},{size[1]}", f"--user-data-dir={user_data}",
               "--enable-logging=stderr", "--remote-debugging-pipe", url]
    if os.geteuid() == 0:
        command.insert(2, "--no-sandbox")
    return command


def visit(base, reports, user_data, script_name, timeout, size, log_file):
    before = set(reports.iterdir())
    url = f"{base}index.html?script=/test/{script_name}&report=1&timer=1&locale=en&seed=7"
    started = time.monotonic()
    # The DevTools protocol on a pipe pair: Chromium reads commands on its fd 3 and answers
    # on its fd 4.
    commands_read, commands_write = os.pipe()
    answers_read, answers_write = os.pipe()

    def give_pipes():
        os.dup2(commands_read, 3)
        os.dup2(answers_write, 4)

    with open(log_file, "ab") as log:
        browser = subprocess.Popen(chromium_command(user_data, url, size), stdout=log,
                                   stderr=log, start_new_session=True, pass_fds=(3, 4),
                                   preexec_fn=give_pipes)
    os.close(commands_read)
    os.close(answers_write)
    try:
        while time.monotonic() - started < timeout:
            new = set(reports.iterdir()) - before
            if new:
                time.sleep(0.2)
                return json.loads(sorted(new)[0].read_text()), time.monotonic() - started
            if browser.poll() is not None:
                break
            time.sleep(0.25)
        return None, time.monotonic() - started
    finally:
        # The browser is asked to close, as when its window is closed, so that it writes
        # the page's storage out; whatever is left of it goes after.
        if browser.poll() is None:
            try:
                os.write(commands_write, b'{"id": 1, "method": "Browser.close"}\0')
                browser.wait(30)
            except (OSError, subprocess.TimeoutExpired):
                pass
        os.close(commands_write)
        os.close(answers_read)
        try:
            os.killpg(browser.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        browser.wait()


def page_without_webgl(base, user_data):
    """The page as a browser without WebGL shows it, read back after a few seconds."""
    command = chromium_command(user_data, f"{base}index.html", (800, 600))
    command = [c for c in command if not c.startswith(("--use-gl", "--use-angle",
                                                       "--enable-unsafe", "--remote-debugging"))]
    command[-1:-1] = ["--disable-webgl", "--disable-gpu", "--virtual-time-budget=8000",
                      "--dump-dom"]
    try:
        done = subprocess.run(command, capture_output=True, timeout=120, start_new_session=True)
    except subprocess.TimeoutExpired:
        return ""
    return done.stdout.decode("utf-8", "replace")


def png_variety(data_url):
    """The number of distinct bytes in the picture's (filtered) pixel rows: a blank
    canvas has a handful, a drawn screen hundreds."""
    if not data_url.startswith("data:image/png;base64,"):
        return 0, b""
    png = base64.b64decode(data_url.split(",", 1)[1])
    pos, idat = 8, b""
    while pos + 8 <= len(png):
        length = int.from_bytes(png[pos:pos + 4], "big")
        kind = png[pos + 4:pos + 8]
        if kind == b"IDAT":
            idat += png[pos + 8:pos + 8 + length]
        pos += 12 + length
    try:
        pixels = zlib.decompress(idat)
    except zlib.error:
        return 0, png
    return len(set(pixels)), png


class Checks:
    def __init__(self):
        self.failed = []

    def expect(self, condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            self.failed.append(what)


def log_texts(report):
    dump = json.loads(report["dump"]) if report.get("dump") else {}
    return dump, [line.get("text", "") for line in dump.get("log", [])]


def main():
    here = pathlib.Path(__file__).resolve().parent
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=str(here.parent.parent / "build" / "web"))
    parser.add_argument("--keep", help="folder for the pictures, reports and browser log")
    parser.add_argument("--timeout", type=float, default=600)
    options = parser.parse_args()
    if not shutil.which("chromium"):
        print("browser_test: chromium is not installed; skipped")
        return 77
    root = pathlib.Path(options.root)
    if not (root / "index.html").is_file():
        print(f"browser_test: no build at {root}; run tools/web-build", file=sys.stderr)
        return 1

    work = pathlib.Path(tempfile.mkdtemp(prefix="tallos-browser-test-"))
    keep = pathlib.Path(options.keep) if options.keep else work
    keep.mkdir(parents=True, exist_ok=True)
    scripts, reports, user_data = work / "scripts", work / "reports", work / "profile"
    for folder in (scripts, reports, user_data):
        folder.mkdir()
    (scripts / "first.txt").write_text(FIRST_VISIT)
    (scripts / "second.txt").write_text(SECOND_VISIT)
    server = serve.make_server(root, 0, str(scripts), str(reports))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/"
    checks = Checks()
    size = (960, 540)
    browser_log = keep / "chromium.log"
    try:
        first, seconds = visit(base, reports, user_data, "first.txt", options.timeout, size,
                               browser_log)
        checks.expect(first is not None, f"the first visit reported back ({seconds:.0f} s)")
        if first is None:
            return 1
        (keep / "first.json").write_text(json.dumps(first, indent=1))
        dump, log = log_texts(first)
        checks.expect(first["exitCode"] == 0, f"the first visit's run ended cleanly "
                                              f"(exit code {first['exitCode']})")
        checks.expect("[SceneManager] Loaded scene Title" in log, "the title screen opened")
        checks.expect("[SceneManager] Loaded scene Game" in log, "Play opened the game")
        completed = [e for e in dump.get("analytics", []) if e.get("event") == "tl_complete"]
        checks.expect(len(completed) == 1, "a counting turn completed")
        counted = [s for s in dump.get("sounds", []) if "vo_count" in json.dumps(s)]
        checks.expect(len(counted) >= 1, "the count was narrated")
        variety, png = png_variety(first.get("screenshot", ""))
        (keep / "first.png").write_bytes(png)
        checks.expect(variety > 64, f"the canvas shows a drawn scene ({variety} distinct bytes)")
        timings = first.get("timings", {})
        print(f"     timings (ms since navigation): {timings}")

        second, seconds = visit(base, reports, user_data, "second.txt", options.timeout, size,
                                browser_log)
        checks.expect(second is not None, f"the reloaded page reported back ({seconds:.0f} s)")
        if second is None:
            return 1
        (keep / "second.json").write_text(json.dumps(second, indent=1))
        dump2, log2 = log_texts(second)
        settings = second.get("settings") or {}
        checks.expect(settings.get("KEY_TALLO_NUMBER") == 2,
                      f"the Tallo reached survived the reload ({settings})")

        page = page_without_webgl(base, work / "profile-no-webgl")
        checks.expect("needs a browser with WebGL 2" in page,
                      "without WebGL 2 the page says what is missing")
    finally:
        server.shutdown()
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)
    if checks.failed:
        print(f"browser_test: {len(checks.failed)} check(s) failed; browser log: {browser_log}")
        return 1
    print("browser_test: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
