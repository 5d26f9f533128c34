#!/usr/bin/env python3
"""Checks the voice clips under assets/audio/voice/ with tools we did not write:
- steps: in every language the Tallos' median pitch falls and their clip length rises
  from Tallo 1 to Tallo 20 at every step (aubio's pitch tracker, on the count clips all
  Tallos share), no step larger than MAX_STEP_SEMITONES;
- words: every English count, hello and praise clip is recognised by pocketsphinx with a
  closed grammar of the lines it could be;
- phonemes: every number word and count phrase of the espeak-ng languages reads as its
  expected pronunciation (espeak-ng -q -x on the text as the synthesizer is given it).
Prints a figure per language and Tallo. Exits 1 when a check fails, 77 when its tools
are missing (the test suite skips then).

Usage: checks.py [--only steps,words,phonemes] [--jobs N] [--figures FILE]"""

import argparse
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from multiprocessing import Pool

sys.dont_write_bytecode = True  # the test suite runs this from the source tree
import soundlib as sl  # noqa: E402

LANGUAGES = ["en", "es", "fr", "pt", "de", "ko"]
TALLOS = 20
MAX_STEP_SEMITONES = 2.2
SHARED_COUNTS = (0, 1)  # every Tallo says these: the same text in every voice
LOWEST_HZ, HIGHEST_HZ = 60.0, 1100.0
MUFFLED_DB = 8.0  # how far under the language's median one Tallo's highs may sit
SKIP = 77
AUDIO = sl.AUDIO
MODEL = "/usr/share/pocketsphinx/model/en-us"
EXTRA_WORDS = {"boing": "B OY NG"}


def semitones(a, b):
    return 12.0 * math.log2(a / b)


def decoded(ogg, workdir, rate=16000):
    wav = os.path.join(workdir, os.path.basename(ogg)[:-4] + f"_{rate}.wav")
    sl.run(["sox", "-q", ogg, "-r", str(rate), "-c", "1", "-b", "16", wav])
    return wav


def timed_pitch_frames(wav):
    """(time, pitch in Hz) of the voiced frames, every 10 ms at 16 kHz (aubio's YIN
    tracker in its FFT form, quiet frames dropped)."""
    out = sl.run(["aubiopitch", "-i", wav, "-p", "yinfast", "-u", "hertz", "-s", "-45",
                  "-H", "160"])
    frames = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and LOWEST_HZ < float(parts[1]) < HIGHEST_HZ:
            frames.append((float(parts[0]), float(parts[1])))
    return frames


def pitch_frames(wav):
    return [hz for _, hz in timed_pitch_frames(wav)]


def rms_db(wav, effects=()):
    """The clip's RMS level in dBFS after the sox effects (sox's own stats)."""
    result = subprocess.run(["sox", wav, "-n", *effects, "stats"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, check=True)
    for line in result.stderr.splitlines():
        if line.startswith("RMS lev dB"):
            return float(line.split()[3])
    raise RuntimeError(f"sox stats gave no level for {wav}")


def band_db(wav, low_hz):
    """How far the clip's level above low_hz sits under its whole level, in dB."""
    return rms_db(wav, ["sinc", str(low_hz)]) - rms_db(wav)


def spread(frames):
    """Pitch spread in semitones between the 10th and 90th percentile of the frames
    within an octave of their median."""
    if len(frames) < 5:
        return 0.0
    middle = statistics.median(frames)
    ordered = sorted(f for f in frames if middle / 1.9 < f < middle * 1.9)  # no octave slips
    return semitones(ordered[int(len(ordered) * 0.9)], ordered[int(len(ordered) * 0.1)])


# --- steps --------------------------------------------------------------------------

GAP_SECONDS = 0.3


def pitch_of_clips(wavs, workdir):
    """Each clip's voiced frames, tracked in one run of aubio over the clips laid end to
    end with silence between them (the tracker takes longer to start than to run)."""
    gap = os.path.join(workdir, "gap.wav")
    sl.run(["sox", "-n", "-r", "16000", "-c", "1", "-b", "16", gap, "trim", "0", str(GAP_SECONDS)])
    spans, inputs, start = [], [], 0.0
    for wav in wavs:
        length = sl.duration_of(wav)
        spans.append((start, start + length))
        inputs += [wav, gap]
        start += length + GAP_SECONDS
    joined = os.path.join(workdir, "joined.wav")
    sl.run(["sox", *inputs, joined])
    frames = [[] for _ in wavs]
    clip = 0
    for time, hz in timed_pitch_frames(joined):
        while clip < len(spans) and time >= spans[clip][1]:
            clip += 1
        if clip < len(spans) and time >= spans[clip][0]:
            frames[clip].append(hz)
    return frames


def measure_language(code):
    """Per Tallo: its pitch and length on the counts every Tallo says, and the highs and
    melody of its hello."""
    with tempfile.TemporaryDirectory() as workdir:
        wavs = []
        for n in range(1, TALLOS + 1):
            names = [f"tallo_{n:02d}_count_{k:02d}" for k in SHARED_COUNTS] + [f"tallo_{n:02d}_hello"]
            wavs += [decoded(os.path.join(AUDIO, "voice", code, name + ".ogg"), workdir) for name in names]
        frames = pitch_of_clips(wavs, workdir)
        per_tallo = len(SHARED_COUNTS) + 1
        rows = []
        for n in range(1, TALLOS + 1):
            mine = range((n - 1) * per_tallo, n * per_tallo)
            counts, hello = list(mine)[:-1], list(mine)[-1]
            # Each clip's own median, then their geometric mean: a median of the pooled
            # frames would sit on the edge between two words' pitches and jump with it.
            medians = [statistics.median(frames[i]) if frames[i] else 0.0 for i in counts]
            pitch = statistics.geometric_mean(medians) if all(medians) else 0.0
            length = sum(sl.duration_of(wavs[i]) for i in counts)
            colour = {"above_3k_db": round(band_db(wavs[hello], 3000), 1),
                      "above_6k_db": round(band_db(wavs[hello], 6000), 1),
                      "hello_spread_st": round(spread(frames[hello]), 1)}
            rows.append((pitch, length, colour))
    return code, rows


def check_steps(codes, pool, figures):
    measured = {}
    colours = {}
    for code, rows in pool.imap_unordered(measure_language, codes):
        for n, (pitch, length, colour) in enumerate(rows, start=1):
            measured[(code, n)] = (pitch, length)
            colours[(code, n)] = colour
    problems = []
    for code in codes:
        row = [measured[(code, n)] for n in range(1, TALLOS + 1)]
        figures.setdefault("steps", {})[code] = [
            dict({"tallo": n, "pitch_hz": round(p, 1), "length_s": round(s, 3)}, **colours[(code, n)])
            for n, (p, s) in enumerate(row, start=1)]
        bright = statistics.median(colours[(code, n)]["above_3k_db"] for n in range(1, TALLOS + 1))
        for n in range(1, TALLOS + 1):
            if colours[(code, n)]["above_3k_db"] < bright - MUFFLED_DB:
                problems.append(f"{code}: Tallo {n} is muffled ({colours[(code, n)]['above_3k_db']} dB "
                                f"above 3 kHz, the others' median {bright} dB)")
        for n in range(1, TALLOS):
            (p0, s0), (p1, s1) = row[n - 1], row[n]
            drop = semitones(p0, p1) if p0 > 0 and p1 > 0 else 0.0
            if drop <= 0.0 or drop > MAX_STEP_SEMITONES:
                problems.append(f"{code}: pitch from Tallo {n} to {n + 1} goes {p0:.0f} -> {p1:.0f} Hz "
                                f"({-drop:+.2f} semitones)")
            if s1 <= s0:
                problems.append(f"{code}: Tallo {n + 1} is no slower than Tallo {n} "
                                f"({s0:.3f} -> {s1:.3f} s)")
        print(f"[checks] steps {code}: pitch " + " ".join(f"{p:.0f}" for p, _ in row) + " Hz; length "
              + " ".join(f"{s:.2f}" for _, s in row) + " s")
    return problems


# --- words --------------------------------------------------------------------------

def words_of(text):
    return re.findall(r"[a-z']+", text.lower())


def english_clips():
    """(clip name, expected line, the lines the grammar allows) of every English count,
    hello and praise clip."""
    lines = sl.load_json(os.path.join(sl.HERE, "lines", "en.json"))
    numbers = [" ".join(words_of(t)) for t in lines["numbers"]]
    sayings = [" ".join(words_of(t[key])) for t in lines["tallos"] for key in ("hello", "praise")
               if key in t]
    clips = []
    for k in range(1, TALLOS + 1):
        clips.append((f"narrator_count_{k:02d}", numbers[k], numbers))
        clips.append((f"narrator_count_high_{k:02d}", numbers[k], numbers))
    for n, tallo in enumerate(lines["tallos"], start=1):
        for k in range(0, n + 1):
            clips.append((f"tallo_{n:02d}_count_{k:02d}", numbers[k], numbers))
        clips.append((f"tallo_{n:02d}_hello", " ".join(words_of(tallo["hello"])), sayings))
        if "praise" in tallo:
            clips.append((f"tallo_{n:02d}_praise", " ".join(words_of(tallo["praise"])), sayings))
    return clips


def write_dictionary(path, lines_allowed):
    wanted = {w for line in lines_allowed for w in line.split()}
    entries = dict(EXTRA_WORDS)
    with open(os.path.join(MODEL, "cmudict-en-us.dict"), encoding="utf-8") as f:
        for line in f:
            word, _, phones = line.partition(" ")
            if word in wanted and word not in entries:
                entries[word] = phones.strip()
    missing = wanted - set(entries)
    if missing:
        raise RuntimeError("no pronunciation for: " + " ".join(sorted(missing)))
    with open(path, "w", encoding="utf-8") as f:
        for word in sorted(entries):
            f.write(f"{word} {entries[word]}\n")


def write_grammar(path, lines_allowed):
    with open(path, "w", encoding="utf-8") as f:
        f.write("#JSGF V1.0;\ngrammar lines;\npublic <line> = "
                + " | ".join(f"( {line} )" for line in sorted(set(lines_allowed))) + ";\n")


def recognise(args):
    name, expected, allowed, grammar, dictionary = args
    with tempfile.TemporaryDirectory() as workdir:
        wav = decoded(os.path.join(AUDIO, "voice", "en", name + ".ogg"), workdir)
        out = sl.run(["pocketsphinx_continuous", "-infile", wav, "-hmm", os.path.join(MODEL, "en-us"),
                      "-dict", dictionary, "-jsgf", grammar, "-logfn", "/dev/null"])
    heard = " ".join(out.split())
    return name, expected, heard


def check_words(pool, figures):
    clips = english_clips()
    problems = []
    with tempfile.TemporaryDirectory() as workdir:
        grammars = {}
        for allowed in {tuple(a) for _, _, a in clips}:
            stem = os.path.join(workdir, f"g{len(grammars)}")
            write_grammar(stem + ".gram", allowed)
            write_dictionary(stem + ".dict", allowed)
            grammars[allowed] = stem
        jobs = [(name, expected, allowed, grammars[tuple(allowed)] + ".gram",
                 grammars[tuple(allowed)] + ".dict") for name, expected, allowed in clips]
        heard_right = {}
        for name, expected, heard in pool.imap_unordered(recognise, jobs):
            speaker = name[:8] if name.startswith("tallo") else (
                "narrator_high" if "high" in name else "narrator")
            kind = "count" if "count" in name else name.rsplit("_", 1)[1]
            right, total = heard_right.get((speaker, kind), (0, 0))
            heard_right[(speaker, kind)] = (right + (heard == expected), total + 1)
            if heard != expected:
                problems.append(f"en: {name} heard as '{heard}', expected '{expected}'")
    figures["words"] = {f"{s} {k}": f"{r}/{t}" for (s, k), (r, t) in sorted(heard_right.items())}
    right = sum(r for r, _ in heard_right.values())
    total = sum(t for _, t in heard_right.values())
    print(f"[checks] words en: {right} of {total} clips recognised")
    return problems


# --- phonemes -----------------------------------------------------------------------

def spoken_texts(code):
    lines = sl.load_json(os.path.join(sl.HERE, "lines", f"{code}.json"))
    return sorted(set(lines["numbers"]) | set(lines["narrator_count"]) | set(lines["narrator_count_high"]))


def check_phonemes(codes, figures):
    import voices  # the synthesizer's own set-up and respellings
    settings = sl.load_json(os.path.join(sl.HERE, "voices.json"))
    expected = sl.load_json(os.path.join(sl.HERE, "pronunciations.json"))
    problems = []
    for code in codes:
        if code == "en":
            continue
        right = 0
        texts = spoken_texts(code)
        for text in texts:
            key = voices.bare(text)
            got = voices.phonemes(code, text, settings)
            want = expected[code].get(key)
            if want is None:
                problems.append(f"{code}: no expected pronunciation of '{key}' (espeak-ng reads [{got}])")
            elif got != want:
                problems.append(f"{code}: '{text}' reads [{got}], expected [{want}]")
            else:
                right += 1
        figures.setdefault("phonemes", {})[code] = f"{right}/{len(texts)}"
        print(f"[checks] phonemes {code}: {right} of {len(texts)} texts as expected")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--only", default="steps,words,phonemes")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--figures", default="")
    parser.add_argument("--audio", default="", help="another folder of clips to measure")
    opts = parser.parse_args()
    if opts.audio:
        global AUDIO
        AUDIO = os.path.abspath(opts.audio)
    wanted = opts.only.split(",")
    tools = {"steps": ["sox", "aubiopitch"], "words": ["sox", "pocketsphinx_continuous"],
             "phonemes": ["espeak-ng"]}
    missing = sorted({t for w in wanted for t in tools[w] if shutil.which(t) is None})
    if "words" in wanted and not os.path.isdir(MODEL):
        missing.append("pocketsphinx-en-us")
    if missing:
        print("[checks] skipped: missing " + " ".join(missing) + " (tools/install-deps --sounds)")
        sys.exit(SKIP)
    figures = {}
    problems = []
    with Pool(opts.jobs) as pool:
        if "phonemes" in wanted:
            problems += check_phonemes(LANGUAGES, figures)
        if "steps" in wanted:
            problems += check_steps(LANGUAGES, pool, figures)
        if "words" in wanted:
            problems += check_words(pool, figures)
    if opts.figures:
        sl.write_json(opts.figures, figures)
    for p in problems:
        print(f"[checks] {p}", file=sys.stderr)
    if problems:
        print(f"[checks] {len(problems)} problems", file=sys.stderr)
        sys.exit(1)
    print("[checks] all voice checks pass")


if __name__ == "__main__":
    main()
