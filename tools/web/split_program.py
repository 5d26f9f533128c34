#!/usr/bin/python3
"""Splits the browser program in two: what the boot and loading scenes run, fetched before
the first frame, and the rest (tallos.later.wasm), fetched while the loading screen shows.

usage: split_program.py TREE SITE

TREE is the program's build folder: the link left there the whole program
(tallos.wasm.orig) and a copy that records which functions run (tallos.wasm). SITE is the
finished browser build holding that recording copy. The page is played in headless
Chromium until the title is let in, and the functions that ran by then (the profile) stay
in SITE/tallos.wasm; binaryen's wasm-split moves the others to SITE/tallos.later.wasm,
where the first call into them finds them through the page's loadSplitModule. Without
Chromium, or when the run fails, the whole program is used unsplit. A split is kept for
as long as the program and these scripts are unchanged (TREE/split/split-of).
"""
import base64
import hashlib
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading

sys.dont_write_bytecode = True  # no cache folder beside the sources
HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import browser_test  # noqa: E402
import serve  # noqa: E402

# Long enough for the title to be let in (the page holds it 5 s in the loading scene). The
# browser test's scripts follow the quit: read at the start, never run, so that what reads
# them is in the first part too.
PROFILE_VISIT = "wait 7\nquit\n" + "".join(
    text for name, text in vars(browser_test).items() if name.endswith("_VISIT"))
# The starts recorded, each a language and a browser profile: Korean takes its own fonts'
# paths, and the second English visit starts from what the first stored.
PROFILE_VISITS = (("en", "first"), ("ko", "korean"), ("en", "first"))
FEATURES = ["--enable-exception-handling", "--enable-bulk-memory", "--enable-sign-ext",
            "--enable-mutable-globals", "--enable-nontrapping-float-to-int"]


def record_profiles(site, work):
    """The profiles of one visit in each language, or None."""
    scripts, reports, empty = work / "scripts", work / "reports", work / "empty"
    for folder in (scripts, reports, empty):
        folder.mkdir()
    (scripts / "profile.txt").write_text(PROFILE_VISIT)
    game = serve.make_server(site, 0)
    tests = serve.make_server(empty, 0, str(scripts), str(reports))
    for server in (game, tests):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    profiles = []
    try:
        for locale, browser in PROFILE_VISITS:
            report, _ = browser_test.visit(
                f"http://127.0.0.1:{game.server_address[1]}/",
                f"http://127.0.0.1:{tests.server_address[1]}/", reports,
                work / f"browser-{browser}", "profile.txt", 120, (960, 540),
                work / "chromium.log", query=f"locale={locale}&profile=1")
            if not report or not report.get("profile"):
                return None
            profiles.append(work / f"profile-{len(profiles)}.data")
            profiles[-1].write_bytes(base64.b64decode(report["profile"]))
    finally:
        game.shutdown()
        tests.shutdown()
    merged = work / "profile.data"
    done = subprocess.run(["wasm-split", "--merge-profiles", *map(str, profiles),
                           "-o", str(merged)], capture_output=True, text=True)
    return merged if done.returncode == 0 else None


def unsplit(tree, site, why):
    print(f"split_program: the program stays whole: {why}")
    shutil.copyfile(tree / "tallos.wasm.orig", site / "tallos.wasm")
    (site / "tallos.later.wasm").unlink(missing_ok=True)


def main():
    tree, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    whole = tree / "tallos.wasm.orig"
    # The recording copy exports its profile writer; without it the link was not split.
    if not whole.is_file() or b"__write_profile" not in (tree / "tallos.wasm").read_bytes():
        (site / "tallos.later.wasm").unlink(missing_ok=True)
        return 0
    # The split follows the program and how its start is recorded.
    digest = hashlib.sha256(whole.read_bytes() + pathlib.Path(__file__).read_bytes() +
                            (HERE / "tallos-page.js").read_bytes() +
                            (HERE / "browser_test.py").read_bytes()).hexdigest()
    kept = tree / "split"
    stamp = kept / "split-of"
    if (stamp.is_file() and stamp.read_text() == digest and (kept / "tallos.wasm").is_file()
            and (kept / "tallos.later.wasm").is_file()):
        shutil.copyfile(kept / "tallos.wasm", site / "tallos.wasm")
        shutil.copyfile(kept / "tallos.later.wasm", site / "tallos.later.wasm")
        return 0
    if not shutil.which("chromium"):
        unsplit(tree, site, "no chromium to record which functions the start runs")
        return 0
    with tempfile.TemporaryDirectory(prefix="tallos-split-") as folder:
        work = pathlib.Path(folder)
        profile = record_profiles(site, work)
        if profile is None:
            unsplit(tree, site, "the recording visits did not report back")
            return 0
        kept.mkdir(exist_ok=True)
        shutil.copyfile(profile, kept / "profile.data")  # kept for a look at what ran
        done = subprocess.run(
            ["wasm-split", str(whole), f"--profile={profile}",
             "-o1", str(kept / "tallos.wasm"), "-o2", str(kept / "tallos.later.wasm"),
             "--export-prefix=%", "--placeholder-namespace=placeholder",
             "--import-namespace=primary", *FEATURES], capture_output=True, text=True)
        if done.returncode != 0:
            unsplit(tree, site, "wasm-split failed: " + done.stderr.strip()[-400:])
            return 0
    shutil.copyfile(kept / "tallos.wasm", site / "tallos.wasm")
    shutil.copyfile(kept / "tallos.later.wasm", site / "tallos.later.wasm")
    stamp.write_text(digest)
    print("split_program: first part %d bytes, later part %d bytes" %
          ((site / "tallos.wasm").stat().st_size, (site / "tallos.later.wasm").stat().st_size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
