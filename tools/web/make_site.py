#!/usr/bin/python3
"""Finishes the browser build's folder: the page, its service worker and its manifest.

usage: make_site.py SITE ICONS

SITE holds the program and the packages already; the page's script and the worker get
the build's version (a hash of every file the page may fetch), the voices' languages,
the videos and each package's data size; the manifest's icons are copied from ICONS
(the game's icon set, one folder per size).
"""
import hashlib
import json
import pathlib
import shutil
import sys

HERE = pathlib.Path(__file__).resolve().parent
ICON_SIZES = (64, 128, 256, 512)
# Kept by the worker when it is installed; the page puts the program's and the packages'
# data (tallos.wasm, *.data) in the same cache itself, having fetched them already.
CORE = ["index.html", "tallos-page.js", "manifest.webmanifest", "tallos.js",
        "tallos-start.js", "tallos-main.js"] + [f"icons/icon-{s}.png" for s in ICON_SIZES]


def build_files(site):
    """Every file of the build that a page may fetch, by its path in the site."""
    names = [p for p in site.rglob("*") if p.is_file() and p.name not in
             ("tallos-page.js", "tallos-sw.js", "index.html", "manifest.webmanifest")]
    return sorted(str(p.relative_to(site)) for p in names)


def version_of(site, files, sources):
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes())
    for source in sources:
        digest.update(source.read_bytes())
    return digest.hexdigest()[:16]


def main():
    site, icons = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    (site / "icons").mkdir(exist_ok=True)
    for size in ICON_SIZES:
        shutil.copyfile(icons / f"{size}x{size}" / "org.tallos.Tallos.png",
                        site / "icons" / f"icon-{size}.png")
    shutil.copyfile(HERE / "manifest.webmanifest", site / "manifest.webmanifest")
    shutil.copyfile(HERE / "index.html", site / "index.html")
    files = build_files(site)
    sources = [HERE / "tallos-page.js", HERE / "tallos-sw.js", HERE / "index.html",
               HERE / "manifest.webmanifest"]
    version = version_of(site, files, sources)
    build = {
        "version": version,
        "languages": sorted(p.name[len("tallos-voice-"):-len(".data")]
                            for p in site.glob("tallos-voice-*.data")),
        "videos": sorted(p.name for p in (site / "assets" / "video").glob("*.webm")),
        "sizes": {p.name: p.stat().st_size for p in site.glob("*.data")},
    }
    build["sizes"]["tallos.wasm"] = (site / "tallos.wasm").stat().st_size
    later = site / "tallos.later.wasm"
    build["laterPart"] = later.is_file()
    if later.is_file():
        build["sizes"][later.name] = later.stat().st_size
    page = (HERE / "tallos-page.js").read_text()
    marker = "/*@BUILD@*/ "
    start = page.index(marker)
    end = page.index("\n", start)
    page = page[:start] + json.dumps(build) + ";" + page[end:]
    (site / "tallos-page.js").write_text(page)
    worker = (HERE / "tallos-sw.js").read_text()
    worker = worker.replace("@VERSION@", version).replace("/*@CORE@*/ []", json.dumps(CORE))
    (site / "tallos-sw.js").write_text(worker)
    print(f"web-build: version {version}")


if __name__ == "__main__":
    main()
