"""Shared helpers of the sound generators: running sox, measuring and evening loudness,
encoding Ogg Vorbis, and writing small MIDI files. Standard library only."""

import array
import itertools
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
AUDIO = os.path.join(REPO, "assets", "audio")

# Loudness is a gated RMS: 50 ms blocks every 10 ms (overlapping, so that no single
# block crossing a gate moves a short clip's level much), blocks under -60 dBFS dropped,
# then blocks more than 15 dB under the mean of the rest. The asset test measures the
# same way.
BLOCK_SECONDS = 0.05
HOP_SECONDS = 0.01
ABSOLUTE_GATE_DB = -60.0
RELATIVE_GATE_DB = -15.0


def fail(message):
    print(f"[sounds] {message}", file=sys.stderr)
    sys.exit(1)


def need_tools(*names):
    missing = [n for n in names if shutil.which(n) is None]
    if missing:
        fail("Missing tools: " + " ".join(missing) + ". Install them with: tools/install-deps --sounds")


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def write_json(path, data, compact=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        if compact:
            json.dump(data, f, ensure_ascii=False, separators=(",", ":"))
        else:
            json.dump(data, f, ensure_ascii=False, indent=2)
        f.write("\n")


def run(args, env=None):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    if result.returncode != 0:
        raise RuntimeError(" ".join(args) + "\n" + result.stderr)
    return result.stdout


def sox(inputs, output, effects, rate=None, channels=None):
    """Runs sox on one or more inputs (a list of argument lists) into a 16-bit WAV."""
    args = ["sox", "-R", "-q", "-V1"]  # -R: the same dither on every run
    for inp in inputs:
        args += inp
    args += ["-b", "16"]
    if rate:
        args += ["-r", str(rate)]
    if channels:
        args += ["-c", str(channels)]
    args += [output] + effects
    run(args)


def read_wav(path):
    """Returns (samples as floats in -1..1 interleaved, rate, channels)."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise RuntimeError(f"{path}: expected 16-bit samples")
        frames = w.readframes(w.getnframes())
        data = array.array("h")
        data.frombytes(frames)
        if sys.byteorder == "big":
            data.byteswap()
        return data, w.getframerate(), w.getnchannels()


def loudness_db(samples, rate, channels):
    """Gated RMS level in dBFS of 16-bit samples (see the constants above)."""
    if channels > 1:
        samples = [sum(samples[i:i + channels]) / channels for i in range(0, len(samples), channels)]
    block = max(1, int(rate * BLOCK_SECONDS))
    hop = max(1, int(rate * HOP_SECONDS))
    sums = [0.0]
    sums.extend(itertools.accumulate(float(x) * x for x in samples))
    scale = 1.0 / (32768.0 * 32768.0 * block)
    powers = [(sums[i + block] - sums[i]) * scale for i in range(0, len(samples) - block + 1, hop)]
    floor = 10 ** (ABSOLUTE_GATE_DB / 10)
    kept = [p for p in powers if p > floor]
    if not kept:
        return -120.0
    gate = sum(kept) / len(kept) * 10 ** (RELATIVE_GATE_DB / 10)
    kept = [p for p in kept if p > gate]
    return 10 * math.log10(sum(kept) / len(kept))


def peak_db(samples):
    top = max(max(samples), -min(samples)) if samples else 0
    return 20 * math.log10(max(top, 1) / 32768.0)


def even_out(src, dst, target_db, ceiling_db, rate=None, extra=None):
    """Writes src to dst with the gain that brings its loudness to target_db, held back
    where that would lift its peak over ceiling_db. Returns (loudness, peak) after."""
    samples, src_rate, channels = read_wav(src)
    level = loudness_db(samples, src_rate, channels)
    gain = target_db - level
    squeeze = []
    if gain > ceiling_db - peak_db(samples) + 0.5:
        # A lone peak would hold the whole clip back: press the peaks down first.
        squeeze = ["gain", f"{gain:.2f}", "compand", "0.001,0.06", "-14,-14,0,-5", "0", "-90", "0.002"]
        sox([[src]], dst, squeeze)
        samples, _, _ = read_wav(dst)
        gain = target_db - loudness_db(samples, src_rate, channels)
    gain = min(gain, ceiling_db - peak_db(samples))
    sox([[src]], dst, squeeze + ["gain", f"{gain:.2f}"] + (extra or []), rate=rate)
    out, out_rate, out_channels = read_wav(dst)
    return loudness_db(out, out_rate, out_channels), peak_db(out)


def encode_ogg(src, dst, quality, serial=1):
    """A fixed stream serial (oggenc picks a random one) keeps a remade clip byte-equal."""
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    run(["oggenc", "-Q", "-q", str(quality), "--serial", str(serial), "-o", dst, src])


def encode_even(src, dst, quality, target_db, ceiling_db, tries=6):
    """Encodes src, then measures the decoded clip and encodes again with a corrected
    gain until it sits within 0.25 dB of target_db: the low-rate encoder shifts short
    clips' levels by up to 2 dB, and not in proportion to the gain."""
    gain = 0.0
    best = None
    adjusted = dst + ".adjusted.wav"
    decoded = dst + ".decoded.wav"
    for _ in range(tries):
        if gain:
            sox([[src]], adjusted, ["gain", f"{gain:.2f}"])
        encode_ogg(adjusted if gain else src, dst + ".try", quality)
        run(["oggdec", "-Q", "-o", decoded, dst + ".try"])
        samples, rate, channels = read_wav(decoded)
        error = target_db - loudness_db(samples, rate, channels)
        # The encoder's own peaks may come up to 1 dB past the ceiling, short of clipping.
        error = min(error, ceiling_db + 1.0 - peak_db(samples))
        if best is None or abs(error) < best:
            best = abs(error)
            os.replace(dst + ".try", dst)
        if abs(error) <= 0.25:
            break
        gain += error
    for leftover in (adjusted, decoded, dst + ".try"):
        if os.path.exists(leftover):
            os.remove(leftover)


def duration_of(path):
    with wave.open(path, "rb") as w:
        return w.getnframes() / float(w.getframerate())


# --- MIDI ---------------------------------------------------------------------------

TICKS_PER_BEAT = 480


def _varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    return bytes(reversed(out))


def write_midi(path, bpm, tracks):
    """tracks: list of dicts {channel, program, volume (0..127), pan (0..127),
    notes: [(start_beat, midi_note, length_beats, velocity)]}."""
    chunks = []
    tempo = int(60_000_000 / bpm)
    meta = b"\x00\xff\x51\x03" + tempo.to_bytes(3, "big") + b"\x00\xff\x2f\x00"
    chunks.append(meta)
    for t in tracks:
        ch = t["channel"]
        events = []
        for start, note, length, velocity in t["notes"]:
            on = int(round(start * TICKS_PER_BEAT))
            off = int(round((start + length) * TICKS_PER_BEAT))
            events.append((on, 1, bytes([0x90 | ch, note, velocity])))
            events.append((off, 0, bytes([0x80 | ch, note, 0])))
        events.sort(key=lambda e: (e[0], e[1]))
        data = bytearray()
        data += b"\x00" + bytes([0xC0 | ch, t["program"]])
        data += b"\x00" + bytes([0xB0 | ch, 7, t.get("volume", 100)])
        data += b"\x00" + bytes([0xB0 | ch, 10, t.get("pan", 64)])
        data += b"\x00" + bytes([0xB0 | ch, 91, t.get("reverb", 40)])
        data += b"\x00" + bytes([0xB0 | ch, 93, 0])
        now = 0
        for tick, _, msg in events:
            data += _varlen(tick - now) + msg
            now = tick
        data += b"\x00\xff\x2f\x00"
        chunks.append(bytes(data))
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), TICKS_PER_BEAT))
        for c in chunks:
            f.write(b"MTrk" + struct.pack(">I", len(c)) + c)


NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_number(name):
    """'C4' is 60; accepts sharps and flats: 'F#4', 'Bb3'."""
    letter = name[0].upper()
    rest = name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + NOTE_NAMES[letter] + shift


def soundfont():
    for path in ("/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2"):
        if os.path.exists(path):
            return path
    fail("No General MIDI soundfont found. Install it with: tools/install-deps --sounds")


def render_midi(midi, wav, rate):
    run(["fluidsynth", "-ni", "-q", "-C", "0", "-R", "1", "-g", "0.5", "-r", str(rate),
         "-F", wav, soundfont(), midi])
