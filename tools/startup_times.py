#!/usr/bin/env python3
"""Measures how fast the real program starts: wall-clock seconds from launch to its
first frame (the boot scene's first frame, when the audio language is handed over)
and to the title screen fully shown (its fade-in complete). Runs the windowed game a
few times and prints the median and range, and how long the title took beyond what the
loading scene's minimum time and the fades impose by design: counted from the first
frame (what the frames lose), and from launch (what a child waits for).

Without a display, one private Xvfb is started before the runs (so its own start-up is
not counted) and stopped after them.

  tools/startup_times.py [--runs N] [--exe build/default/tallos]
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIRST_FRAME = "[SetUpLocalization] Audio language:"
TITLE_SHOWN = "[UITitleScreen] The title screen is shown."


def one_run(exe, data_dir, env):
    command = [exe, "--data-dir", data_dir, "--quit-after", "6"]
    started = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True, bufsize=1, env=env)
    marks = {}
    for line in process.stdout:
        now = time.monotonic() - started
        for name, mark in (("first frame", FIRST_FRAME), ("title shown", TITLE_SHOWN)):
            if mark in line and name not in marks:
                marks[name] = now
    process.wait()
    return marks


def components(scene_file, type_name):
    """The fields of every component of a type in a scene file."""
    try:
        with open(os.path.join(ROOT, "assets", "scenes", scene_file)) as f:
            scene = json.load(f)
    except (OSError, ValueError):
        return []
    found = []
    for obj in scene.get("objects", []):
        for c in obj.get("components", []) if isinstance(obj, dict) else []:
            if isinstance(c, dict) and c.get("type") == type_name:
                found.append(c)
    return found


def constant(header, name, default):
    try:
        with open(os.path.join(ROOT, header)) as f:
            m = re.search(name + r"\s*=\s*([0-9.]+)f?;", f.read())
        return float(m.group(1)) if m else default
    except OSError:
        return default


def imposed_seconds():
    """From the boot scene's first frame to the title shown, the time the design asks for:
    the loading scene's minimum time, its cover fade, then the title's own fade-in."""
    loading = components("loading.json", "LoadScene")
    minimum = loading[0].get("minLoadTime", 1.0) if loading else 1.0
    cover = constant("shell/load_scene.h", "COVER_FADE", 0.5)
    fades = components("title.json", "ScreenFadeTransition")
    enter = fades[0].get("enterDuration", 0.5) if fades else 0.5
    return minimum + cover + enter


def private_display():
    """Starts Xvfb on a free display; returns (display, process) or (None, None)."""
    if not shutil.which("Xvfb"):
        return None, None
    for n in range(80, 100):
        if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
            continue
        display = ":%d" % n
        server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x720x24", "-nolisten",
                                   "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                time.sleep(0.2)
                return display, server
            time.sleep(0.05)
        server.kill()
        return None, None
    return None, None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--exe", default="build/default/tallos")
    args = parser.parse_args()
    env = dict(os.environ)
    server = None
    if not env.get("DISPLAY"):
        display, server = private_display()
        if display:
            env["DISPLAY"] = display
    results = {"first frame": [], "title shown": [], "beyond": [], "beyond launch": []}
    imposed = imposed_seconds()
    try:
        with tempfile.TemporaryDirectory() as data_dir:
            for _ in range(args.runs):
                marks = one_run(args.exe, data_dir, env)
                for name, value in marks.items():
                    results[name].append(value)
                if "first frame" in marks and "title shown" in marks:
                    results["beyond"].append(marks["title shown"] - marks["first frame"] - imposed)
                if "title shown" in marks:
                    results["beyond launch"].append(marks["title shown"] - imposed)
    finally:
        if server:
            server.terminate()
            server.wait()
    print("the loading scene and fades take %.2f s by design" % imposed)
    labels = {"beyond": "title beyond design", "beyond launch": "  from launch"}
    for name, values in results.items():
        label = labels.get(name, name)
        if not values:
            print("%-19s not seen" % label)
            continue
        print("%-19s median %.3f s  (min %.3f, max %.3f, %d runs)" %
              (label, statistics.median(values), min(values), max(values), len(values)))


if __name__ == "__main__":
    main()
