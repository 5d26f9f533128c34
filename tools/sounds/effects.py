#!/usr/bin/env python3
"""Makes the effects (effects.json) and the music loops (music.json) under
assets/audio/sfx/ and assets/audio/music/: notes rendered with FluidSynth and a General
MIDI soundfont, or tones from sox, evened in loudness and written as Ogg Vorbis.

Usage: effects.py [--jobs N]"""

import argparse
import os
import shutil
import tempfile
from multiprocessing import Pool

import soundlib as sl

SYNTH_RATE = 44100
TAIL_BEATS = 8  # silence after the last note so that every release rings out

CHORD_STEPS = {"": [0, 4, 7], "m": [0, 3, 7], "7": [0, 4, 7, 10], "maj7": [0, 4, 7, 11], "sus4": [0, 5, 7]}


def note_value(note):
    return note if isinstance(note, int) else sl.note_number(note)


def midi_tracks(tracks):
    out = []
    melodic = 0
    for t in tracks:
        channel = t.get("channel")
        if channel is None:
            channel = melodic if melodic < 9 else melodic + 1
            melodic += 1
        out.append({"channel": channel, "program": t["program"], "volume": t.get("volume", 100),
                    "pan": t.get("pan", 64), "reverb": t.get("reverb", 40),
                    "notes": [(b, note_value(n), length, v) for b, n, length, v in t["notes"]]})
    return out


def add_tail(tracks, end_beat):
    """A silent note on the first track holds the song open until end_beat."""
    tracks[0]["notes"].append((end_beat, 0, 0.01, 1))


def render_effect_variant(variant, wav, workdir, rate):
    raw = os.path.join(workdir, "raw.wav")
    if "sox" in variant:
        sl.run(["sox", "-R", "-q", "-n", "-b", "16", "-r", str(rate), "-c", "1", raw] + variant["sox"])
        sl.sox([[raw]], wav, ["pad", "0.002", "0.02"])
        return
    tracks = midi_tracks(variant["tracks"])
    last = max(b + length for t in tracks for b, _, length, _ in t["notes"])
    add_tail(tracks, last + 2)
    midi = os.path.join(workdir, "fx.mid")
    sl.write_midi(midi, variant["bpm"], tracks)
    sl.render_midi(midi, raw, SYNTH_RATE)
    trimmed = os.path.join(workdir, "trimmed.wav")
    sl.sox([[raw]], trimmed, ["remix", "-", "silence", "1", "0.002", "-60d",
                              "reverse", "silence", "1", "0.01", "-58d", "reverse"], rate=rate)
    sl.sox([[trimmed]], wav, ["fade", "t", "0.002", "-0", "0.08", "pad", "0.002", "0.02"])


def make_effect(args):
    name, index, variant, settings = args
    with tempfile.TemporaryDirectory() as workdir:
        wav = os.path.join(workdir, "fx.wav")
        final = os.path.join(workdir, "final.wav")
        render_effect_variant(variant, wav, workdir, settings["rate"])
        loud, peak = sl.even_out(wav, final, settings["target_db"], settings["ceiling_db"])
        target = os.path.join(sl.AUDIO, "sfx", f"{name[4:]}_{index}.ogg")
        sl.encode_even(final, target, settings["quality"], settings["target_db"], settings["ceiling_db"])
        return target, loud, peak, sl.duration_of(final)


def chord_notes(symbol, octave):
    root = symbol[0] + (symbol[1] if len(symbol) > 1 and symbol[1] in "#b" else "")
    quality = symbol[len(root):]
    base = sl.note_number(f"{root}{octave}")
    return [base + step for step in CHORD_STEPS[quality]]


def melody_notes(bars, beats_per_bar):
    """Bars of 'E5:1 G5:0.5 r:0.5 ...' (note or r for a rest, then its length in beats)."""
    notes = []
    for i, bar in enumerate(bars):
        beat = i * beats_per_bar
        for token in bar.split():
            pitch, length = token.split(":")
            length = float(length)
            if pitch != "r":
                notes.append((beat, sl.note_number(pitch), length * 0.95, 84))
            beat += length
    return notes


def piece_tracks(piece, passes):
    """The piece's parts for `passes` runs through its bars."""
    per_bar = piece["beats_per_bar"]
    bars = len(piece["chords"])
    parts = piece["parts"]
    tracks = {role: [] for role in parts}
    for p in range(passes):
        offset = p * bars * per_bar
        for b, (symbol, melody) in enumerate(zip(piece["chords"], piece["melody"])):
            start = offset + b * per_bar
            if "melody" in parts:
                tracks["melody"] += [(start + t, n, length, v)
                                     for t, n, length, v in melody_notes([melody], per_bar)]
            if "bass" in parts:
                root = chord_notes(symbol, 2)[0]
                tracks["bass"] += [(start, root, per_bar / 2 * 0.9, 78),
                                   (start + per_bar / 2, root + 7, per_bar / 2 * 0.9, 70)]
            if "pad" in parts:
                tracks["pad"] += [(start, n, per_bar * 0.98, 46) for n in chord_notes(symbol, 4)]
            if "arpeggio" in parts:
                tones = chord_notes(symbol, 4)
                order = [0, 1, 2, 1] if len(tones) == 3 else [0, 1, 2, 3]
                for step in range(per_bar * 2):
                    n = tones[order[step % len(order)]] + (12 if step % 4 == 2 else 0)
                    tracks["arpeggio"].append((start + step * 0.5, n, 0.45, 54 if step % 2 else 62))
    out = []
    for role, part in parts.items():
        out.append({"program": part["program"], "volume": part.get("volume", 100),
                    "pan": part.get("pan", 64), "reverb": part.get("reverb", 50), "notes": tracks[role]})
    return out


def make_music(args):
    name, piece, settings = args
    per_bar = piece["beats_per_bar"]
    loop_beats = len(piece["chords"]) * per_bar
    with tempfile.TemporaryDirectory() as workdir:
        # Two passes: the second starts with the first one's ringing tails, exactly as
        # the loop does when it wraps, so cutting out the second pass loops seamlessly.
        tracks = midi_tracks(piece_tracks(piece, 2))
        add_tail(tracks, 2 * loop_beats + TAIL_BEATS)
        midi = os.path.join(workdir, "music.mid")
        sl.write_midi(midi, piece["bpm"], tracks)
        raw = os.path.join(workdir, "raw.wav")
        # Rendered at the final rate: resampling the cut loop would smear its seam.
        rate = settings["rate"]
        sl.render_midi(midi, raw, rate)
        seconds = loop_beats * 60.0 / piece["bpm"]
        start = round(seconds * rate)
        loop = os.path.join(workdir, "loop.wav")
        sl.sox([[raw]], loop, ["trim", f"{start}s", f"{start}s"])
        final = os.path.join(workdir, "final.wav")
        loud, peak = sl.even_out(loop, final, settings["target_db"], settings["ceiling_db"])
        target = os.path.join(sl.AUDIO, "music", f"{name[6:]}_loop.ogg")
        sl.encode_even(final, target, settings["quality"], settings["target_db"], settings["ceiling_db"])
        return target, loud, peak, sl.duration_of(final)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--jobs", type=int, default=4)
    opts = parser.parse_args()
    sl.need_tools("sox", "oggenc", "fluidsynth")
    effects = sl.load_json(os.path.join(sl.HERE, "effects.json"))
    music = sl.load_json(os.path.join(sl.HERE, "music.json"))
    for folder in ("sfx", "music"):
        shutil.rmtree(os.path.join(sl.AUDIO, folder), ignore_errors=True)
        os.makedirs(os.path.join(sl.AUDIO, folder))
    fx_jobs = [(name, i, v, effects) for name, e in effects["effects"].items()
               for i, v in enumerate(e["variants"], start=1)]
    music_jobs = [(name, piece, music) for name, piece in music["pieces"].items()]
    with Pool(opts.jobs) as pool:
        results = pool.map(make_effect, fx_jobs) + pool.map(make_music, music_jobs)
    for target, loud, peak, seconds in results:
        print(f"[sounds] {os.path.relpath(target, sl.AUDIO)}: {seconds:.2f} s, "
              f"loudness {loud:.1f} dBFS, peak {peak:.1f} dBFS")


if __name__ == "__main__":
    main()
