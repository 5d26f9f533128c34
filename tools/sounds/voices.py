#!/usr/bin/env python3
"""Makes every voice clip from the line tables in lines/<code>.json: English with Festival
(and a mouth-shape timeline beside each Tallo clip), the other languages with espeak-ng.
Each clip is warmed, pitched and paced for its speaker, evened in loudness and written
as mono Ogg Vorbis under assets/audio/voice/<code>/.

Usage: voices.py [--jobs N] [--only CODE[,CODE]]"""

import argparse
import hashlib
import json
import math
import os
import re
import shutil
import sys
import tempfile
from multiprocessing import Pool

import soundlib as sl

LANGUAGES = ["en", "es", "fr", "pt", "de", "ko"]
TALLOS = 20
CACHE = os.path.join(sl.REPO, "build", "sound-cache", "voices")

# Festival's phones to the mouth shapes of the face.
MOUTH = {
    "pau": "rest", "h#": "rest", "brth": "rest",
    "aa": "A", "ae": "A", "ah": "A", "ax": "A", "ay": "A", "aw": "A", "hh": "A",
    "eh": "E", "ey": "E", "ih": "E", "iy": "E", "y": "E", "er": "E", "s": "E", "z": "E",
    "ao": "O", "ow": "O", "oy": "O",
    "uw": "U", "uh": "U", "w": "U", "r": "U", "sh": "U", "zh": "U", "ch": "U", "jh": "U",
    "m": "M", "b": "M", "p": "M",
    "f": "F", "v": "F",
    "l": "L", "th": "L", "dh": "L", "d": "L", "t": "L", "n": "L", "ng": "L", "k": "L", "g": "L",
}
SHORTEST_SHAPE = 0.04  # seconds; shorter shapes would only flicker


def tween(pair, number):
    """Value for Tallo `number` between pair[0] (Tallo 1) and pair[1] (Tallo 20)."""
    t = (number - 1) / (TALLOS - 1)
    return pair[0] + (pair[1] - pair[0]) * t


def clip_jobs(code, lines):
    """Every clip of one language: (relative path, text, speaker, Tallo number, lip-sync)."""
    jobs = []

    def add(name, text, speaker, number=0, lipsync=False):
        jobs.append({"lang": code, "path": f"voice/{code}/{name}.ogg", "text": text,
                     "speaker": speaker, "tallo": number, "lipsync": lipsync})

    for k in range(1, TALLOS + 1):
        add(f"narrator_count_{k:02d}", lines["narrator_count"][k - 1], "narrator")
        add(f"narrator_count_high_{k:02d}", lines["narrator_count_high"][k - 1], "narrator_high")
    for key, text in lines["front"].items():
        add(key, text, "front")
    english = code == "en"
    for n in range(1, TALLOS + 1):
        tallo = lines["tallos"][n - 1]
        add(f"tallo_{n:02d}_hello", tallo["hello"], "tallo", n, english)
        for c, text in enumerate(tallo["catchphrases"], start=1):
            add(f"tallo_{n:02d}_catchphrase_{c}", text, "tallo", n, english)
        for k in range(0, n + 1):
            add(f"tallo_{n:02d}_count_{k:02d}", lines["numbers"][k], "tallo", n, english)
        if english and "praise" in tallo:
            add(f"tallo_{n:02d}_praise", tallo["praise"], "tallo", n, True)
    return jobs


def geometric(pair, number):
    """Like tween, in even ratios: pitch steps sound even when their ratios are."""
    t = (number - 1) / (TALLOS - 1)
    return pair[0] * (pair[1] / pair[0]) ** t


def voice_of(job, settings):
    """Pitch, formant and pace settings for the job's speaker.

    English: `semitones` raise the pitch keeping the formants (rubberband), then
    `plain_cents` shift pitch and formants together (a smaller head, a little of it), and
    `tempo` sets the pace. Other languages: an espeak-ng variant made for the speaker
    (`variant`: base and top pitch in Hz, formant scale in percent) and its speed; nothing
    else moves the pitch, so each Tallo's pitch is the one written here."""
    if job["lang"] == "en":
        eng = settings["english"]
        if job["speaker"] == "tallo":
            n = job["tallo"]
            # Hellos, catchphrases and praise get the livelier melody; a lone count word
            # keeps the synthesizer's own, which the recogniser hears best.
            count = "_count_" in job["path"]
            return {"semitones": round(tween(eng["tallo_semitones"], n), 3),
                    "plain_cents": round(tween(eng["tallo_plain_cents"], n)),
                    "tempo": round(tween(eng["tallo_tempo"], n), 4),
                    "liveliness": 1.0 if count else eng["tallo_liveliness"]}
        voice = {"semitones": 0.0, "plain_cents": 0, "tempo": 1.0}
        voice.update(eng[job["speaker"]])
        return voice
    esp = settings["espeak"]
    if job["speaker"] == "tallo":
        n = job["tallo"]
        base = geometric(esp["tallo_pitch_hz"], n)
        variant = {"name": f"tallo{n:02d}", "base_hz": round(base),
                   "top_hz": round(base * tween(esp["tallo_pitch_top"], n)),
                   "formant_percent": round(tween(esp["tallo_formant_percent"], n))}
        # The pace steps in sox's tempo, in exact ratios; espeak-ng's own speed moves its
        # lengths in whole frames, which can undo a small step.
        lively = "_count_" not in job["path"]
        return {"variant": variant, "speed": esp["tallo_speed"],
                "tempo": round(tween(esp["tallo_tempo"], n), 4),
                "liveliness": esp["liveliness"].get(job["lang"], 1.0) if lively else 1.0}
    voice = dict(esp[job["speaker"]])
    voice["variant"] = dict(voice["variant"], name=job["speaker"])
    voice.setdefault("tempo", 1.0)
    if job["speaker"] != "narrator":
        # Where the language's own tunes are flat, the closing count and the screen lines
        # get the wider melody too.
        voice["liveliness"] = esp["liveliness"].get(job["lang"], 1.0)
    return voice


ESPEAK_SYSTEM_DATA = "/usr/lib/x86_64-linux-gnu/espeak-ng-data"


def espeak_system_data():
    out = sl.run(["espeak-ng", "--version"])
    match = re.search(r"Data at: (\S+)", out)
    return match.group(1) if match else ESPEAK_SYSTEM_DATA


def variant_text(variant, settings):
    """An espeak-ng voice variant: one pitch range and one formant scale, the rest shared
    by every speaker so that no variant brings a pitch or a timbre of its own."""
    esp = settings["espeak"]
    lines = ["language variant", f"name {variant['name']}", "gender female",
             f"pitch {variant['base_hz']} {variant['top_hz']}"]
    scale = variant["formant_percent"]
    for f, (strength, width) in enumerate(esp["formants"]):
        lines.append(f"formant {f} {100 if f == 0 else scale} {strength} {width}")
    lines += esp["variant_lines"]
    return "\n".join(lines) + "\n"


def espeak_data(variant, settings, workdir):
    """A data folder for espeak-ng that is the system's with the one variant added
    (ESPEAK_DATA_PATH points at its parent)."""
    system = espeak_system_data()
    root = os.path.join(workdir, "espeak")
    data = os.path.join(root, "espeak-ng-data")
    variants = os.path.join(data, "voices", "!v")
    os.makedirs(variants)
    for entry in os.listdir(system):
        if entry != "voices":
            os.symlink(os.path.join(system, entry), os.path.join(data, entry))
    for entry in os.listdir(os.path.join(system, "voices")):
        if entry != "!v":
            os.symlink(os.path.join(system, "voices", entry), os.path.join(data, "voices", entry))
    with open(os.path.join(variants, variant["name"]), "w", encoding="utf-8") as f:
        f.write(variant_text(variant, settings))
    return root


def bare(text):
    """A line without its punctuation and spaces at the ends: the key of the tables of
    expected pronunciations and respellings."""
    return text.strip(" .,!?¡¿")


def respelled(code, text):
    """The text as the synthesizer is given it: the words it misreads respelled (the
    texts shown stay as written)."""
    lines = sl.load_json(os.path.join(sl.HERE, "lines", f"{code}.json"))
    for word, spelling in sorted(lines.get("respell", {}).items(), key=lambda w: -len(w[0])):
        # Whole words only: 여덟 alone is misread, inside 여덟이야 it is right.
        text = re.sub(r"(?<!\w)" + re.escape(word) + r"(?!\w)", spelling, text)
    return text


def phonemes(code, text, settings):
    """espeak-ng's phonemes of the text as the synthesizer is given it."""
    name = settings["espeak"]["voices"][code]
    out = sl.run(["espeak-ng", "-q", "-x", "-v", name, respelled(code, text)])
    return " ".join(out.split())


def scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def festival(text, wav, segs, voice):
    script = wav + ".scm"
    with open(script, "w", encoding="utf-8") as f:
        f.write(f"({voice})\n")
        f.write(f"(set! utt (utt.synth (Utterance Text {scheme_string(text)})))\n")
        f.write(f'(utt.save.wave utt "{wav}" \'riff)\n')
        f.write(f'(utt.save.segs utt "{segs}")\n')
    sl.run(["festival", "-b", script])


def read_segments(path):
    """Festival segment file: lines 'end_time 100 phone' after a '#' line."""
    segments = []
    start = 0.0
    with open(path, encoding="utf-8") as f:
        body = False
        for line in f:
            if line.startswith("#"):
                body = True
                continue
            parts = line.split()
            if body and len(parts) == 3:
                end = float(parts[0])
                segments.append((start, end, parts[2]))
                start = end
    return segments


def mouth_timeline(segments, trim_start, tempo, lead, duration):
    shapes = [{"time": 0.0, "shape": "rest"}]
    for start, _, phone in segments:
        shape = MOUTH.get(phone, "A")
        t = lead + (start - trim_start) / tempo
        t = min(max(t, 0.0), duration)
        if shape == shapes[-1]["shape"]:
            continue
        if t - shapes[-1]["time"] < SHORTEST_SHAPE and len(shapes) > 1:
            shapes[-1]["shape"] = shape  # replace a flicker
            if len(shapes) > 1 and shapes[-2]["shape"] == shape:
                shapes.pop()
            continue
        shapes.append({"time": round(t, 3), "shape": shape})
    speech = [s for s in segments if MOUTH.get(s[2], "A") != "rest"]
    if speech:
        end = min(lead + (speech[-1][1] - trim_start) / tempo, duration)
        if shapes[-1]["shape"] != "rest" and end > shapes[-1]["time"]:
            shapes.append({"time": round(end, 3), "shape": "rest"})
    return shapes


PITCH_HOP = 80  # samples between pitch frames of the contour (5 ms at 16 kHz)
MAX_LIFT = 3.0  # semitones the pitch map moves a frame at most


def write_pitch_map(wav, path, liveliness):
    """A rubberband pitch map that moves each voiced stretch `liveliness` times further
    from the clip's median pitch; unvoiced frames keep the last offset."""
    out = sl.run(["aubiopitch", "-i", wav, "-p", "yin", "-u", "hertz", "-s", "-45",
                  "-H", str(PITCH_HOP)])
    frames = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2:
            frames.append((float(parts[0]), float(parts[1])))
    voiced = sorted(f for _, f in frames if 70.0 < f < 600.0)
    if not voiced:
        open(path, "w").close()
        return
    middle = voiced[len(voiced) // 2]
    rate = sl.read_wav(wav)[1]
    offset, smooth = 0.0, 0.0
    with open(path, "w", encoding="utf-8") as f:
        for time, hz in frames:
            if middle / 2.0 < hz < middle * 2.0:  # off by an octave: a tracking slip
                offset = (liveliness - 1.0) * 12.0 * math.log2(hz / middle)
                offset = max(-MAX_LIFT, min(MAX_LIFT, offset))
            smooth += 0.3 * (offset - smooth)  # no steps a listener would hear as clicks
            f.write(f"{int(round(time * rate))} {smooth:.3f}\n")


def make_clip(job, settings, workdir):
    voice = voice_of(job, settings)
    raw = os.path.join(workdir, "raw.wav")
    shaped = os.path.join(workdir, "shaped.wav")
    final = os.path.join(workdir, "final.wav")
    lead, tail = settings["lead_seconds"], settings["tail_seconds"]
    tempo = voice["tempo"]
    segments = []
    if job["lang"] == "en":
        segs = os.path.join(workdir, "raw.segs")
        festival(job["text"], raw, segs, settings["english"]["voice"])
        segments = read_segments(segs)
        speech = [s for s in segments if MOUTH.get(s[2], "A") != "rest"]
        if not speech:
            raise RuntimeError(f"no speech for {job['path']}")
        trim_start = max(0.0, speech[0][0] - 0.01)
        trim_end = speech[-1][1] + 0.04
        trim = ["trim", f"{trim_start:.3f}", f"={trim_end:.3f}"]
    else:
        esp = settings["espeak"]
        name = esp["voices"][job["lang"]] + "+" + voice["variant"]["name"]
        env = dict(os.environ, ESPEAK_DATA_PATH=espeak_data(voice["variant"], settings, workdir))
        sl.run(["espeak-ng", "-v", name, "-s", str(voice["speed"]), "-g", str(esp["word_gap"]),
                "-w", raw, respelled(job["lang"], job["text"])], env=env)
        trim_start = 0.0
        trimmed = os.path.join(workdir, "trimmed.wav")
        # The silence effect leaves the length unknown to later effects: trim on its own.
        sl.sox([[raw]], trimmed, ["silence", "1", "0.01", "-50d", "reverse",
                                  "silence", "1", "0.01", "-50d", "reverse"])
        raw = trimmed
        trim = []
    liveliness = voice.get("liveliness", 1.0)
    if abs(voice.get("semitones", 0.0)) > 0.01 or abs(liveliness - 1.0) > 0.01:
        # Raise the pitch and keep the formants: the words stay as clear as the narrator's.
        # Liveliness widens the melody around its middle (a pitch map follows the contour).
        lifted = os.path.join(workdir, "lifted.wav")
        args = ["rubberband", "-q", "-3", "--formant", "-p", f"{voice.get('semitones', 0.0):.3f}"]
        if abs(liveliness - 1.0) > 0.01:
            pitch_map = os.path.join(workdir, "pitch.map")
            write_pitch_map(raw, pitch_map, liveliness)
            args += ["--pitchmap", pitch_map]
        sl.run(args + [raw, lifted])
        raw = lifted
    effects = trim + settings["warmth"]
    if abs(voice.get("plain_cents", 0)) > 1:
        effects += ["pitch", f"{voice['plain_cents']:.0f}"]
    if abs(tempo - 1.0) > 0.005:
        effects += ["tempo", "-s", f"{tempo:.3f}"]
    effects += ["pad", f"{lead}", f"{tail}", "fade", "t", "0.015", "-0", "0.05"]
    rate = settings["rate"]
    sl.sox([[raw]], shaped, effects, rate=rate, channels=1)
    loud, peak = sl.even_out(shaped, final, settings["target_db"], settings["ceiling_db"])
    duration = sl.duration_of(final)
    out = {"ogg": final, "loudness": loud, "peak": peak, "duration": duration}
    if job["lipsync"]:
        out["shapes"] = mouth_timeline(segments, trim_start, tempo, lead, duration)
    return out


def job_key(job, settings):
    engine = settings["english" if job["lang"] == "en" else "espeak"]
    spoken = job["text"] if job["lang"] == "en" else respelled(job["lang"], job["text"])
    blob = json.dumps([job, spoken, voice_of(job, settings), engine, settings["rate"], settings["warmth"],
                       settings["target_db"], settings["ceiling_db"], settings["lead_seconds"],
                       settings["tail_seconds"], settings["quality"], 10], sort_keys=True)
    return hashlib.sha1(blob.encode("utf-8")).hexdigest()


def run_job(args):
    job, settings = args
    key = job_key(job, settings)
    cached_ogg = os.path.join(CACHE, key + ".ogg")
    cached_info = os.path.join(CACHE, key + ".json")
    if not (os.path.exists(cached_ogg) and os.path.exists(cached_info)):
        with tempfile.TemporaryDirectory() as workdir:
            try:
                made = make_clip(job, settings, workdir)
            except RuntimeError as e:
                return job, None, str(e)
            os.makedirs(CACHE, exist_ok=True)
            sl.encode_even(made.pop("ogg"), cached_ogg + ".tmp", settings["quality"],
                           settings["target_db"], settings["ceiling_db"])
            os.replace(cached_ogg + ".tmp", cached_ogg)
            sl.write_json(cached_info, made, compact=True)
    info = sl.load_json(cached_info)
    target = os.path.join(sl.AUDIO, job["path"])
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(cached_ogg, target)
    if job["lipsync"]:
        name = os.path.basename(job["path"])
        sl.write_json(target[:-4] + ".lipsync.json",
                      {"audio": name, "duration": round(info["duration"], 3), "shapes": info["shapes"]})
    return job, info, None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", default="")
    opts = parser.parse_args()
    settings = sl.load_json(os.path.join(sl.HERE, "voices.json"))
    codes = opts.only.split(",") if opts.only else LANGUAGES
    sl.need_tools("sox", "oggenc", "rubberband", "aubiopitch", *(["festival"] if "en" in codes else []),
                  *(["espeak-ng"] if any(c != "en" for c in codes) else []))
    jobs = []
    for code in codes:
        lines = sl.load_json(os.path.join(sl.HERE, "lines", f"{code}.json"))
        folder = os.path.join(sl.AUDIO, "voice", code)
        if os.path.isdir(folder):
            shutil.rmtree(folder)
        jobs += clip_jobs(code, lines)
    failures = 0
    report = []
    with Pool(opts.jobs) as pool:
        for job, info, error in pool.imap_unordered(run_job, [(j, settings) for j in jobs], chunksize=4):
            if error:
                failures += 1
                print(f"[sounds] {job['path']}: {error}", file=sys.stderr)
            else:
                report.append((job["path"], info))
    if failures:
        sl.fail(f"{failures} voice clips failed")
    louds = sorted(i["loudness"] for _, i in report)
    print(f"[sounds] voices: {len(report)} clips, loudness {louds[0]:.1f} .. {louds[-1]:.1f} dBFS, "
          f"highest peak {max(i['peak'] for _, i in report):.1f} dBFS")


if __name__ == "__main__":
    main()
