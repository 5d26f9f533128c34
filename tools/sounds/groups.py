#!/usr/bin/env python3
"""Writes assets/audio/groups.json (every sound group and playlist of the game) and
assets/audio/mixers.json from the line, effect and music tables. Every clip a group
names must already have been made."""

import json
import os

import soundlib as sl
import voices

VOICE_BUS, SFX_BUS, MUSIC_BUS = "voice", "sfx", "music"


def voice_group(clips, max_plays, choice="random"):
    return {"bus": VOICE_BUS, "choice": choice, "volume": 1.0, "pitch": [1.0, 1.0],
            "maxPlays": max_plays, "clips": clips}


def localized(name_of, codes):
    return {code: [name_of(code)] for code in codes}


def voice_groups(tables):
    codes = list(tables)
    groups = {}
    for k in range(1, voices.TALLOS + 1):
        groups[f"vo_count_{k:02d}"] = voice_group(
            localized(lambda c: f"voice/{c}/narrator_count_{k:02d}.ogg", codes), 2)
        groups[f"vo_count_high_{k:02d}"] = voice_group(
            localized(lambda c: f"voice/{c}/narrator_count_high_{k:02d}.ogg", codes), 2)
    for key in tables["en"]["front"]:
        have = [c for c in codes if key in tables[c]["front"]]
        groups[f"vo_{key}"] = voice_group(localized(lambda c: f"voice/{c}/{key}.ogg", have), 1)
    for n in range(1, voices.TALLOS + 1):
        prefix = f"tallo_{n:02d}"
        groups[f"vo_{prefix}_hello"] = voice_group(
            localized(lambda c: f"voice/{c}/{prefix}_hello.ogg", codes), 1)
        groups[f"vo_{prefix}_catchphrase"] = voice_group(
            {c: [f"voice/{c}/{prefix}_catchphrase_{i}.ogg"
                 for i in range(1, len(tables[c]["tallos"][n - 1]["catchphrases"]) + 1)] for c in codes}, 1)
        for k in range(0, n + 1):
            groups[f"vo_{prefix}_count_{k:02d}"] = voice_group(
                localized(lambda c: f"voice/{c}/{prefix}_count_{k:02d}.ogg", codes), 2)
        if "praise" in tables["en"]["tallos"][n - 1]:
            groups[f"vo_{prefix}_praise"] = voice_group({"en": [f"voice/en/{prefix}_praise.ogg"]}, 1)
    return groups


def effect_groups(effects):
    groups = {}
    for name, e in effects["effects"].items():
        count = len(e["variants"])
        groups[name] = {"bus": SFX_BUS, "choice": e.get("choice", "random"), "volume": e["volume"],
                        "pitch": e.get("pitch", [1.0, 1.0]), "maxPlays": e.get("maxPlays", 3),
                        "clips": [f"sfx/{name[4:]}_{i}.ogg" for i in range(1, count + 1)]}
    return groups


def playlists(music):
    return {name: {"bus": MUSIC_BUS, "tracks": [f"music/{name[6:]}_loop.ogg"],
                   "crossfade": m["crossfade"], "volume": m["volume"]}
            for name, m in music["pieces"].items()}


def all_clips(data):
    for group in data["groups"].values():
        clips = group["clips"]
        for paths in (clips.values() if isinstance(clips, dict) else [clips]):
            yield from paths
    for playlist in data["playlists"].values():
        yield from playlist["tracks"]


def write_groups(path, data):
    """One group or playlist a line, so that a change reads well in a diff."""
    def one(value):
        return json.dumps(value, ensure_ascii=False)

    out = ["{", f'  "buses": {one(data["buses"])},', '  "groups": {']
    rows = [f"    {one(name)}: {one(g)}" for name, g in data["groups"].items()]
    out.append(",\n".join(rows))
    out += ["  },", '  "playlists": {']
    rows = [f"    {one(name)}: {one(p)}" for name, p in data["playlists"].items()]
    out.append(",\n".join(rows))
    out += ["  }", "}"]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    paths = {c: os.path.join(sl.HERE, "lines", f"{c}.json") for c in voices.LANGUAGES}
    tables = {c: sl.load_json(p) for c, p in paths.items() if os.path.exists(p)}
    groups = voice_groups(tables)
    effects_path = os.path.join(sl.HERE, "effects.json")
    music_path = os.path.join(sl.HERE, "music.json")
    if os.path.exists(effects_path):
        groups.update(effect_groups(sl.load_json(effects_path)))
    data = {"buses": [VOICE_BUS, SFX_BUS, MUSIC_BUS], "groups": groups,
            "playlists": playlists(sl.load_json(music_path)) if os.path.exists(music_path) else {}}
    missing = [p for p in all_clips(data) if not os.path.exists(os.path.join(sl.AUDIO, p))]
    if missing:
        sl.fail(f"{len(missing)} clips named by the groups are missing, first {missing[0]}")
    write_groups(os.path.join(sl.AUDIO, "groups.json"), data)
    mixers = {"mixers": {"TLVOMixer": {
        "groups": {"Master": {"parent": ""}, "TLVO": {"parent": "Master"}},
        "parameters": {"TLVOVolume": {"group": "TLVO", "default": 0}}}},
        # While a voice speaks the music and the effects go down (dB; attack, release in s).
        "ducking": {"voiceBus": VOICE_BUS, "buses": {
            MUSIC_BUS: {"amount": -12, "attack": 0.03, "release": 0.4},
            SFX_BUS: {"amount": -18, "attack": 0, "release": 0.25}}}}
    sl.write_json(os.path.join(sl.AUDIO, "mixers.json"), mixers)
    print(f"[sounds] groups.json: {len(groups)} groups, {len(data['playlists'])} playlists")


if __name__ == "__main__":
    main()
