#!/usr/bin/python3
"""Plays the browser build in headless Chromium (SwiftShader's WebGL 2) and checks it:
the manifest is valid and names existing icons; the title screen is drawn, Play opens
the game and a counting turn completes, its start needing nothing of the program's
later part; a second visit with the network cut starts from the stored Tallo and plays
its turn; a Spanish visit fetches no other language's voices and no video; a download
refused by the server (the start package, and the program's later part) is retried,
then the page says what is missing and recovers on its button; a browser without
WebGL 2 is told so.
Each visit runs an automation script (the desktop's script language) given to the page;
the page posts the run's dump, its timings, the end of its log and a picture of its
canvas to a second local server (the test's own, which stays up when the game's is cut),
which this script reads. The figures (bytes gzipped before the first frame and before
the child can count, times since navigation, the game's frame time) are printed, and
beside them the browser's own floor: when a page that does nothing but draw gets the GPU.

usage: browser_test.py [--root build/web] [--keep DIR] [--timeout SECONDS] [--runs N] [--warm]
--runs N repeats the first visit N times (each in a new profile) and prints the medians.
--warm times as many visits again in a browser already running (a first tab has made a
WebGL context; each visit in a new browser context, so with nothing cached or stored) and
once more in that browser, interleaved with as many in a new browser, and prints the
medians side by side.
Exit status 0 when every check passed; 77 when Chromium is not installed.
"""
import argparse
import base64
import collections
import gzip
import json
import os
import pathlib
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

sys.dont_write_bytecode = True  # no cache folder beside the sources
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

# The second visit, without a network: the Tallo reached in the first is stored, so the
# game opens on Tallo 2, whose two figures are counted.
OFFLINE_VISIT = """\
wait 4
log web-test: title offline
tap Canvas/Play
wait 6
key Space
wait 2
key Space
wait 1
key Space
wait 14
log web-test: counted offline
quit
"""

# The title, once the refused download has been given on the retry.
TITLE_VISIT = """\
wait 4
log web-test: title
quit
"""

# The same, when the retry comes after the loading screen has waited for a while.
LATE_TITLE_VISIT = """\
wait 9
log web-test: title
quit
"""

# In the grown-ups' area, French is chosen.
LANGUAGE_VISIT = """\
wait 3
tap Canvas/Parents/Section/Tabs/Languages Tab
wait 1
tap Canvas/Parents/Section/Languages/Français
wait 3
quit
"""

# The first visit's timings only.
TIMING_VISIT = """\
wait 3
quit
"""

# The same, once every download the title starts has ended (for comparing what visits
# fetched).
SETTLED_VISIT = """\
wait 8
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


class DevTools:
    """The browser's DevTools protocol on the pipe pair: commands and their answers."""

    def __init__(self, write_fd, read_fd):
        self.write_fd, self.read_fd = write_fd, read_fd
        self.answers, self.next_id, self.session = {}, 100, None
        self.lock = threading.Condition()
        threading.Thread(target=self.read_loop, daemon=True).start()

    def read_loop(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.read_fd, 65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            while b"\0" in pending:
                message, pending = pending.split(b"\0", 1)
                answer = json.loads(message)
                if "id" in answer:
                    with self.lock:
                        self.answers[answer["id"]] = answer
                        self.lock.notify_all()

    def send(self, method, params=None, session=None, wait=10):
        with self.lock:
            self.next_id += 1
            number = self.next_id
        command = {"id": number, "method": method, "params": params or {}}
        if session:
            command["sessionId"] = session
        os.write(self.write_fd, json.dumps(command).encode() + b"\0")
        deadline = time.monotonic() + wait
        with self.lock:
            while number not in self.answers and time.monotonic() < deadline:
                self.lock.wait(0.2)
            return self.answers.pop(number, {}).get("result", {})

    def evaluate(self, expression):
        """The expression's value in the page (attached on first use)."""
        if not self.session:
            targets = self.send("Target.getTargets").get("targetInfos", [])
            pages = [t for t in targets if t.get("type") == "page"]
            if not pages:
                return None
            self.session = self.send("Target.attachToTarget", {
                "targetId": pages[0]["targetId"], "flatten": True}).get("sessionId")
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                           self.session)
        return result.get("result", {}).get("value")


def visit(base, test_base, reports, user_data, script_name, timeout, size, log_file,
          query="locale=en", during=None):
    """One visit of the page; its report and how long it took. `during(devtools)` runs
    beside it (and may end it early by returning)."""
    return visit_url(page_url(base, test_base, script_name, query), reports, user_data,
                     timeout, size, log_file, during)


def visit_url(url, reports, user_data, timeout, size, log_file, during=None):
    """A new browser showing `url`, until the page posts its report: the report (None when
    none came) and how long it took."""
    before = set(reports.iterdir())
    started = time.monotonic()
    browser, devtools = start_browser(user_data, url, size, log_file)
    try:
        if during:
            during(devtools)
        return wait_for_report(reports, before, started, timeout, browser.poll)
    finally:
        stop_browser(browser, devtools)


def page_url(base, test_base, script_name, query="locale=en"):
    return (f"{base}index.html?script={test_base}test/{script_name}&report=1&timer=1&seed=7&"
            f"{query}")


def start_browser(user_data, url, size, log_file):
    """A Chromium showing the page, and its DevTools protocol on a pipe pair (Chromium
    reads commands on its fd 3 and answers on its fd 4)."""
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
    return browser, DevTools(commands_write, answers_read)


def stop_browser(browser, devtools):
    # The browser is asked to close, as when its window is closed, so that it writes
    # the page's storage out; whatever is left of it goes after.
    if browser.poll() is None:
        try:
            os.write(devtools.write_fd, b'{"id": 1, "method": "Browser.close"}\0')
            browser.wait(30)
        except (OSError, subprocess.TimeoutExpired):
            pass
    os.close(devtools.write_fd)
    os.close(devtools.read_fd)
    try:
        os.killpg(browser.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    browser.wait()


def wait_for_report(reports, before, started, timeout, ended):
    """The first report posted after `before` was listed, and the seconds since `started`;
    None when `ended()` says the browser is gone or the time is up."""
    while time.monotonic() - started < timeout:
        new = set(reports.iterdir()) - before
        if new:
            time.sleep(0.2)
            return json.loads(sorted(new)[0].read_text()), time.monotonic() - started
        if ended() is not None:
            break
        time.sleep(0.25)
    return None, time.monotonic() - started


# A WebGL 2 context made, drawn into and read back in the first tab, and kept alive there:
# the GPU process and the renderer behind it are up before the game is opened.
WARM_UP = """(() => {
  const canvas = document.createElement("canvas");
  const gl = canvas.getContext("webgl2");
  if (!gl) return false;
  gl.clearColor(1, 0, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  const pixel = new Uint8Array(4);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  window.keptCanvas = canvas;
  return pixel[0] === 255;
})()"""


SETTLE_SECONDS = 2


class WarmBrowser:
    """A Chromium that stays up between visits, as a family's browser is: one tab has made
    a WebGL context, and each visit opens the page in a new browser context of its own
    (empty cache and storage, so no service worker and every file from the network)."""

    def __init__(self, user_data, size, log_file):
        self.size = size
        self.browser, self.devtools = start_browser(user_data, "about:blank", size, log_file)
        deadline = time.monotonic() + 60
        self.ready = None
        while self.ready is None and time.monotonic() < deadline:
            self.ready = self.devtools.evaluate(WARM_UP)
            if self.ready is None:
                time.sleep(0.2)
        # A browser just started is still starting its processes for a second or so after
        # its first page is up; a family's has long settled.
        time.sleep(SETTLE_SECONDS)

    def visit(self, url, reports, timeout):
        before = set(reports.iterdir())
        context = self.devtools.send("Target.createBrowserContext").get("browserContextId")
        if not context:
            return None, 0.0
        started = time.monotonic()
        target = self.devtools.send("Target.createTarget", {
            "url": url, "browserContextId": context,
            "width": self.size[0], "height": self.size[1]}).get("targetId")
        try:
            return wait_for_report(reports, before, started, timeout, self.browser.poll)
        finally:
            if target:
                self.devtools.send("Target.closeTarget", {"targetId": target})
            self.devtools.send("Target.disposeBrowserContext", {"browserContextId": context})

    def close(self):
        stop_browser(self.browser, self.devtools)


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


def png_size(path):
    """Width and height from a PNG's header, or None."""
    data = path.read_bytes()[:24]
    if len(data) < 24 or data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


def manifest_problems(root, served_type):
    """What is wrong with the web app manifest (an empty list when nothing)."""
    problems = []
    if not served_type.startswith("application/manifest+json"):
        problems.append(f"served as {served_type!r}")
    try:
        manifest = json.loads((root / "manifest.webmanifest").read_text())
    except (OSError, ValueError) as error:
        return problems + [f"unreadable: {error}"]
    for key in ("name", "short_name", "start_url", "background_color", "theme_color"):
        if not manifest.get(key):
            problems.append(f"no {key}")
    if manifest.get("display") != "fullscreen":
        problems.append(f"display is {manifest.get('display')!r}")
    if not str(manifest.get("orientation", "")).startswith("landscape"):
        problems.append(f"orientation is {manifest.get('orientation')!r}")
    largest = 0
    for icon in manifest.get("icons", []):
        size = png_size(root / icon.get("src", "")) if icon.get("src") else None
        if size is None:
            problems.append(f"icon {icon.get('src')!r} is not a PNG in the build")
            continue
        if icon.get("sizes") != f"{size[0]}x{size[1]}":
            problems.append(f"icon {icon['src']} is {size[0]}x{size[1]}, not {icon.get('sizes')}")
        largest = max(largest, min(size))
    if largest < 512:
        problems.append("no icon of 512 pixels")
    return problems


def gzip_bytes(root, names, skip=()):
    """What the named files weigh gzipped, each counted once."""
    total = 0
    for name in sorted(set(names)):
        path = root / name
        if any(part in name for part in skip) or not path.is_file():
            continue
        total += len(gzip.compress(path.read_bytes(), 6))
    return total


def figures(root, report):
    """The goals' figures of one visit."""
    timings = report.get("timings", {})
    fetched = report.get("fetched", {})
    return {
        "first frame (ms)": timings.get("firstFrame"),
        "title shown (ms)": timings.get("titleShown"),
        "bytes gzip before the first frame": gzip_bytes(root, fetched.get("firstFrame", [])),
        "bytes gzip before counting": gzip_bytes(root, fetched.get("game", []), ("webm",))
        if "game" in fetched else None,
        # The game's frames only: a visit that ends on the title measures the title's.
        "frame (ms)": round(timings["frameMs"], 2)
        if "frameMs" in timings and "game" in timings else None,
    }


def print_figures(name, runs):
    keys = list(runs[0].keys())
    for key in keys:
        values = [r[key] for r in runs if r.get(key) is not None]
        if values:
            print(f"     {name}: {key}: median {statistics.median(values)} of {values}")


def language_bytes(root, report):
    """Bytes gzipped before counting in each language: the English visit's, with its
    voices swapped for each other language's."""
    fetched = [n for n in report.get("fetched", {}).get("game", [])
               if not n.startswith("tallos-voice-") and "webm" not in n]
    result = {}
    for voices in sorted(root.glob("tallos-voice-*.data")):
        code = voices.stem[len("tallos-voice-"):]
        result[code] = gzip_bytes(root, fetched + [voices.name, voices.stem + ".js"])
    return result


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


def wait_for_message(devtools, seconds):
    """The page's message once its retry button shows, or ""."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        text = devtools.evaluate(
            "document.getElementById('retry') && "
            "document.getElementById('retry').style.display !== 'none' ? "
            "document.getElementById('message').textContent : ''")
        if text:
            return text
        time.sleep(0.5)
    return ""


# The browser's own floor: a page that does nothing but draw one WebGL 2 frame at once and
# another 100 ms later (after a resize, which waits for the GPU side), as the game's start
# does. In a new Chromium the second waits until the browser's GPU side has finished its
# own start, however little the page does; no first frame of the game can show sooner.
FLOOR_PAGE = """<!doctype html><html><head><meta charset="utf-8"></head>
<body style="margin:0;background:#8fd3ff"><canvas id="c" width="960" height="540"></canvas>
<script>
var gl = document.getElementById("c").getContext("webgl2");
var pixel = new Uint8Array(4);
function draw() {
  gl.clearColor(1, 0.5, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  return Math.round(performance.now());
}
var first = draw();
setTimeout(function () {
  var asked = Math.round(performance.now());
  document.getElementById("c").width = 961;
  var second = draw();
  fetch("/report", {method: "POST", body: JSON.stringify(
      {floor: {first: first, asked: asked, second: second, orange: pixel[0] === 255}})});
}, 100);
</script></body></html>
"""


def browser_floor(test_base, reports, work, size, log_file, runs):
    """The floor page's times in as many new browsers (medians), or None."""
    found = []
    for index in range(runs):
        report, _ = visit_url(f"{test_base}test/floor.html", reports,
                              work / f"profile-floor-{index}", 60, size, log_file)
        if report and report.get("floor", {}).get("orange"):
            found.append(report["floor"])
    if not found:
        return None
    return {key: statistics.median(f[key] for f in found) for key in ("first", "asked", "second")}

def installing(name):
    """A file the browser itself asks for, to offer the page's installing: a new browser
    context is a private one, which offers none and so never asks."""
    return name in ("/manifest.webmanifest", "/icons/icon-256.png")


def fetched_from_server(root, names):
    """The game's files asked of its server, each with how often, and the bytes of one
    copy of each. A package's loader may come twice: once for the page, again for the
    service worker's cache when the worker took over after the page had asked."""
    counted = collections.Counter(name for name in names if not installing(name))
    return counted, sum((root / name.lstrip("/")).stat().st_size
                        for name in counted if (root / name.lstrip("/")).is_file())


def warm_and_cold(root, base, test_base, reports, handler, run, checks, options, work,
                  size, log_file):
    """The settled visit made --runs times in a new browser (cold) and as often in a
    browser already running (warm: started beforehand, a first tab has made a WebGL
    context), then once more in that browser ("again": its GPU process has drawn the game
    before), interleaved, the order swapped each round so that a drift of the machine's
    load falls on all; the medians side by side. Each warm visit must fetch from the server
    what its round's cold visit fetched, the service worker included. The cold visits'
    figures are returned."""
    kinds = ("cold", "warm", "again")
    visits = {kind: [] for kind in kinds}
    marks = {kind: [] for kind in kinds}
    same, warmed = [], []
    url = page_url(base, test_base, "settled.txt")
    for round_ in range(options.runs):
        asked = {}
        warm_browser = None
        try:
            for kind in (kinds if round_ % 2 == 0 else kinds[1:] + kinds[:1]):
                if kind == "warm":
                    warm_browser = WarmBrowser(work / f"profile-warm-{round_}", size, log_file)
                    warmed.append(warm_browser.ready is True)
                start = len(handler.requests)
                if kind == "cold":
                    report, _ = run("settled.txt")
                else:
                    report, _ = warm_browser.visit(url, reports, options.timeout)
                asked[kind] = fetched_from_server(root, handler.requests[start:])
                if kind == "again":
                    warm_browser.close()
                    warm_browser = None
                if report:
                    visits[kind].append(figures(root, report))
                    marks[kind].append(report.get("timings", {}))
        finally:
            if warm_browser:
                warm_browser.close()
        cold_files, cold_bytes = asked["cold"]
        for kind in kinds[1:]:
            files, size_ = asked[kind]
            if files.keys() != cold_files.keys():
                print(f"     round {round_ + 1}: cold only {cold_files.keys() - files.keys()}, "
                      f"{kind} only {files.keys() - cold_files.keys()}")
            same.append(files.keys() == cold_files.keys() and size_ == cold_bytes and
                        "/tallos-sw.js" in files)
        twice = {kind: sorted(n for n, times in asked[kind][0].items() if times > 1)
                 for kind in kinds}
        if twice["warm"] == twice["again"] == twice["cold"]:
            twice = twice["cold"]
        print(f"     round {round_ + 1}: {len(cold_files)} files, {cold_bytes} bytes from the "
              f"server cold; warm {asked['warm'][1]}, again {asked['again'][1]}; "
              f"asked twice {twice}")
    if same and all(same):
        print(f"     every visit fetched: {sorted(cold_files)}")
    checks.expect(warmed and all(warmed),
                  f"each running browser made a WebGL 2 context first {warmed}")
    checks.expect(all(len(visits[kind]) == options.runs for kind in kinds),
                  f"every cold and warm visit reported back "
                  f"{[len(visits[kind]) for kind in kinds]}")
    checks.expect(all(same), f"each warm visit fetched every file its cold visit did, the "
                             f"service worker too {same}")
    for kind in kinds:
        timings = marks[kind]
        steps = {key: statistics.median(t[key] for t in timings if key in t)
                 for key in timings[0]} if timings else {}
        print(f"     {kind}: median timings (ms since navigation): {steps}")
        print_figures(kind, visits[kind])
    print(f"     ms since navigation, medians of {options.runs} interleaved visits each:")
    print("     | browser | first frame | title shown |")
    print("     |---|---|---|")
    names = {"cold": "new (cold)", "warm": "running (warm)",
             "again": "running, the game seen before"}
    for kind in kinds:
        medians = [statistics.median([v[key] for v in visits[kind] if v.get(key) is not None]
                                     or [float("nan")])
                   for key in ("first frame (ms)", "title shown (ms)")]
        print(f"     | {names[kind]} | {medians[0]} | {medians[1]} |")
    return visits["cold"]


def main():
    here = pathlib.Path(__file__).resolve().parent
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=str(here.parent.parent / "build" / "web"))
    parser.add_argument("--keep", help="folder for the pictures, reports and browser log")
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--runs", type=int, default=1,
                        help="first visits for the timing figures (medians)")
    parser.add_argument("--warm", action="store_true",
                        help="also time --runs visits in a browser already running, "
                             "interleaved with as many cold ones")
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
    scripts, reports, empty = work / "scripts", work / "reports", work / "empty"
    for folder in (scripts, reports, empty):
        folder.mkdir()
    for name, text in (("first.txt", FIRST_VISIT), ("offline.txt", OFFLINE_VISIT),
                       ("title.txt", TITLE_VISIT), ("late-title.txt", LATE_TITLE_VISIT),
                       ("timing.txt", TIMING_VISIT), ("settled.txt", SETTLED_VISIT),
                       ("language.txt", LANGUAGE_VISIT), ("floor.html", FLOOR_PAGE)):
        (scripts / name).write_text(text)
    game = serve.make_server(root, 0)
    tests = serve.make_server(empty, 0, str(scripts), str(reports))
    for server in (game, tests):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{game.server_address[1]}/"
    test_base = f"http://127.0.0.1:{tests.server_address[1]}/"
    checks = Checks()
    size = (960, 540)
    browser_log = keep / "chromium.log"
    profiles = iter(range(1000))

    def run(script, **kwargs):
        profile = work / f"profile-{next(profiles)}"
        return visit(base, test_base, reports, kwargs.pop("profile", profile), script,
                     options.timeout, size, browser_log, **kwargs)

    try:
        with urllib.request.urlopen(base + "manifest.webmanifest") as answer:
            served = answer.headers.get("Content-Type", "")
        problems = manifest_problems(root, served)
        checks.expect(not problems, f"the manifest is valid and names existing icons {problems}")

        english = work / "profile-english"
        sent_before = len(game.handler.sent)
        first, seconds = run("first.txt", profile=english)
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
        # The reward video plays in real time beside the game's clock: it must end as a
        # clip, not as a stuck decoder.
        errors = [line for line in first.get("log", []) if line.startswith("E ")]
        checks.expect(not errors, f"the visit logged no error (the reward video too) {errors}")
        variety, png = png_variety(first.get("screenshot", ""))
        (keep / "first.png").write_bytes(png)
        checks.expect(variety > 64, f"the canvas shows a drawn scene ({variety} distinct bytes)")
        large = {name: game.handler.requests.count(name)
                 for name in ("/tallos.wasm", "/tallos.later.wasm", "/tallos-main.data",
                              "/tallos-voice-en.data") if (root / name[1:]).is_file()}
        checks.expect(set(large.values()) == {1}, f"the first visit downloaded each large file "
                                                  f"once, the worker too ({large})")
        # The page's own address is asked with the visit's parameters, so the worker's
        # copy of it is the one file that comes twice.
        sent = collections.Counter(game.handler.sent[sent_before:])
        again = sorted(name for name, times in sent.items()
                       if times > 1 and name not in ("/", "/index.html"))
        checks.expect(not again, f"no file of the first visit was sent whole twice {again} "
                                 f"({sum(sent.values())} files sent)")
        unlike = [line for line in first.get("log", []) if "unlike the page's early one" in line]
        checks.expect(not unlike, f"the program asked for the page's early WebGL context {unlike}")
        early = [line for line in first.get("log", []) if "needed before it arrived" in line]
        checks.expect(not early, f"the start ran in the program's first part {early}")
        print(f"     timings (ms since navigation): {first.get('timings', {})}")
        runs = [figures(root, first)]
        if options.warm:
            runs += warm_and_cold(root, base, test_base, reports, game.handler, run, checks,
                                  options, work, size, browser_log)
        else:
            for _ in range(options.runs - 1):
                again, _ = run("timing.txt")
                if again:
                    runs.append(figures(root, again))
        print_figures("English", runs)
        print(f"     bytes gzip before counting, by language: {language_bytes(root, first)}")
        floor = browser_floor(test_base, reports, work, size, browser_log, max(1, options.runs))
        if floor:
            print(f"     the browser's own floor (a page that only draws, median of "
                  f"{max(1, options.runs)}): first WebGL frame at {floor['first']} ms; one "
                  f"asked at {floor['asked']} ms waits for the GPU side until {floor['second']} ms")

        # The network cut: every request to the game's server goes unanswered.
        game.handler.down = True
        offline, seconds = run("offline.txt", profile=english)
        game.handler.down = False
        checks.expect(offline is not None, f"the visit without a network reported back "
                                           f"({seconds:.0f} s)")
        if offline is not None:
            (keep / "offline.json").write_text(json.dumps(offline, indent=1))
            dump2, log2 = log_texts(offline)
            turns = [e.get("params", e) for e in dump2.get("analytics", [])
                     if e.get("event") == "tl_complete"]
            checks.expect("[SceneManager] Loaded scene Game" in log2 and len(turns) == 1,
                          f"without a network the title, Play and a counting turn ran {turns}")
            settings = offline.get("settings") or {}
            checks.expect(settings.get("KEY_TALLO_NUMBER") == 3,
                          f"the stored Tallo 2 was played and Tallo 3 is stored ({settings})")

        asked = len(game.handler.requests)
        spanish, seconds = run("first.txt", query="locale=es")
        checks.expect(spanish is not None, f"the Spanish visit reported back ({seconds:.0f} s)")
        if spanish is not None:
            dump3, _ = log_texts(spanish)
            names = game.handler.requests[asked:]
            others = [n for n in names if n.startswith("/tallos-voice-")
                      and not n.startswith("/tallos-voice-es.")]
            videos = [n for n in names if n.endswith(".webm")]
            checks.expect("/tallos-voice-es.data" in names and not others and not videos,
                          f"the Spanish visit fetched its voices only ({others + videos})")
            spanish_turns = [e for e in dump3.get("analytics", [])
                             if e.get("event") == "tl_complete"]
            checks.expect(len(spanish_turns) == 1, "the Spanish visit counted a turn")
            print_figures("Spanish", [figures(root, spanish)])

        asked = len(game.handler.requests)
        chosen, _ = run("language.txt", query="locale=en&scene=Parents")
        names = game.handler.requests[asked:]
        said = [line for line in (chosen or {}).get("log", []) if line.startswith("[Page] ")]
        checks.expect("/tallos-voice-fr.data" in names and
                      "[Page] Fetching the French voices\u2026" in said,
                      f"choosing French in the grown-ups' area fetched its voices and said so "
                      f"({said})")

        # A refused download, before the first frame and after it: retried, then said
        # plainly, then given on the button.
        refused = [("tallos-start.data", "title.txt")]
        if (root / "tallos.later.wasm").is_file():
            refused.append(("tallos.later.wasm", "late-title.txt"))
        for name, script in refused:
            asked = len(game.handler.requests)
            game.handler.refuse[name] = -1
            seen = {}

            def refuse_then_give(devtools):
                seen["message"] = wait_for_message(devtools, 60)
                seen["tries"] = game.handler.requests[asked:].count("/" + name)
                game.handler.refuse.clear()
                devtools.evaluate("document.getElementById('retry').click()")

            recovered, seconds = run(script, during=refuse_then_give)
            game.handler.refuse.clear()
            checks.expect("could not be downloaded" in seen.get("message", "") and
                          seen.get("tries", 0) >= 3,
                          f"a refused {name} was tried {seen.get('tries')} times, then the page "
                          f"said so: {seen.get('message')!r}")
            _, log4 = log_texts(recovered) if recovered else ({}, [])
            checks.expect("[SceneManager] Loaded scene Title" in log4,
                          f"the retry button brought the game ({name})")

        page = page_without_webgl(base, work / "profile-no-webgl")
        checks.expect("needs a browser with WebGL 2" in page,
                      "without WebGL 2 the page says what is missing")
    finally:
        game.shutdown()
        tests.shutdown()
        # The browsers' profiles and the raw reports go; --keep has the pictures and reports.
        shutil.rmtree(work, ignore_errors=True)
    if checks.failed:
        print(f"browser_test: {len(checks.failed)} check(s) failed; browser log: {browser_log}")
        return 1
    print("browser_test: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
