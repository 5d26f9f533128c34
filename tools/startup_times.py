#!/usr/bin/env python3
"""Measures how fast the real program starts: wall-clock seconds from launch to its
first frame (the boot scene's first frame, when the audio language is handed over)
and to the title screen fully shown (its fade-in complete). Runs the windowed game
(under xvfb-run when there is no display) a few times and prints the median and range.

  tools/startup_times.py [--runs N] [--exe build/default/tallos]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

FIRST_FRAME = "[SetUpLocalization] Audio language:"
TITLE_SHOWN = "[UITitleScreen] The title screen is shown."


def one_run(exe, data_dir):
    command = [exe, "--data-dir", data_dir, "--quit-after", "6"]
    if not os.environ.get("DISPLAY") and shutil.which("xvfb-run"):
        command = ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24"] + command
    started = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True, bufsize=1)
    marks = {}
    for line in process.stdout:
        now = time.monotonic() - started
        for name, mark in (("first frame", FIRST_FRAME), ("title shown", TITLE_SHOWN)):
            if mark in line and name not in marks:
                marks[name] = now
    process.wait()
    return marks


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--exe", default="build/default/tallos")
    args = parser.parse_args()
    results = {"first frame": [], "title shown": []}
    with tempfile.TemporaryDirectory() as data_dir:
        for _ in range(args.runs):
            for name, value in one_run(args.exe, data_dir).items():
                results[name].append(value)
    for name, values in results.items():
        if not values:
            print("%-12s not seen" % name)
            continue
        print("%-12s median %.3f s  (min %.3f, max %.3f, %d runs)" %
              (name, statistics.median(values), min(values), max(values), len(values)))


if __name__ == "__main__":
    main()
