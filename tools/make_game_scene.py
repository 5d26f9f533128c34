#!/usr/bin/env python3
"""Writes the Game scene and the counting figure prefab from the layout rules below.

Run from the repository root after changing the layout: tools/make_game_scene.py
"""
import json
import math
import random

TALLOS = 20
SPACING = 20.0  # world units between Tallos: a neighbour never shows beside the figures
# Each Tallo's scale keeps its tallest shape, badge included, in view.
SCALES = [1.7, 1.6, 1.45, 1.1, 1.1, 1.0, 0.85, 0.75, 0.66, 0.6,
          0.82, 0.8, 0.8, 0.8, 0.72, 0.72, 0.66, 0.66, 0.6, 0.72]
FIGURE_Z = -1.0
TARGET_Z = -0.9
# The figures' area beside the shifted camera, relative to the Tallo (fits 4:3).
AREA_LEFT = 3.3
AREA_RIGHT = 9.3
TARGET_ROW_Y = 1.0
TARGET_STEP = 1.05
START_TOP = 7.0


def vec(*v):
    return [round(x, 3) for x in v]


def figure_prefab():
    def layer(name, sprite, order, position=(0, 0, 0), scale=1.0, active=True, color=None):
        r = {"type": "SpriteRenderer", "sprite": "art/game/" + sprite, "sortingOrder": order}
        if color:
            r["color"] = color
        o = {"name": name, "position": vec(*position), "components": [r]}
        if scale != 1.0:
            o["scale"] = scale
        if not active:
            o["active"] = False
        return o

    def particles(name, extra):
        p = {"type": "ParticleSystem", "playOnAwake": False, "looping": False,
             "sprite": "art/game/star.svg", "sortingOrder": 30, "fadeOut": True,
             "rateOverTime": 0, "gravity": [0, -1.5, 0], "spreadAngle": 180}
        p.update(extra)
        return {"name": name, "position": [0, 0, -0.05], "active": False, "components": [p]}

    body = {"name": "Body", "children": [
        layer("Face", "figure_body.svg", 10),
        layer("Outline", "figure_outline.svg", 11, active=False),
        layer("Eye Lid", "figure_face.svg", 12, (0, 0, -0.001)),
        layer("Eye L", "figure_pupil.svg", 13, (-0.13, 0.03, -0.002)),
        layer("Eye R", "figure_pupil.svg", 13, (0.15, 0.03, -0.002)),
        layer("Eye Cover", "figure_eye_cover.svg", 14, (0, 0, -0.003), active=False),
        layer("Highlight", "figure_highlight.svg", 15, (0, 0, -0.004), active=False),
        layer("Lips", "figure_lips.svg", 16, (0, 0, -0.005), active=False),
    ]}
    root = {
        "name": "Figure",
        "components": [
            {"type": "Item", "showDuration": 0.6, "colorChangeDuration": 0.6,
             "face": "Body/Face", "outline": "Body/Outline", "eyeLid": "Body/Eye Lid",
             "eyeL": "Body/Eye L", "eyeR": "Body/Eye R", "eyeCover": "Body/Eye Cover",
             "highlight": "Body/Highlight", "lips": "Body/Lips", "shadow": "Shadow",
             "figureRoot": "Body",
             "is10": False, "colors": ["#E84A5F", "#7B3FA0"],
             "particlesShow": "Sparkle", "particlesMove": "Trail",
             "particlesComplete": "Stars", "sfxDottleAppear": "sfx_pop_in",
             "sfxDottleClick": "sfx_item_tap", "animator": "."},
            {"type": "Animator", "controller": "anim/game/figure_controller.json"},
            {"type": "BoxCollider", "size": [0.95, 0.95, 0.4]},
        ],
        "children": [
            layer("Shadow", "figure_shadow.svg", 5, (0, -0.42, 0.02)),
            body,
            particles("Sparkle", {"bursts": [{"time": 0, "count": 12}], "duration": 0.5,
                                  "startLifetime": [0.3, 0.6], "startSpeed": [1.2, 2.2],
                                  "startSize": [0.1, 0.2]}),
            particles("Trail", {"looping": True, "rateOverTime": 40, "duration": 1,
                                "startLifetime": [0.3, 0.5], "startSpeed": [0.2, 0.6],
                                "startSize": [0.08, 0.16], "gravity": [0, 0, 0]}),
            particles("Stars", {"bursts": [{"time": 0, "count": 16}], "duration": 1,
                                "startLifetime": [0.6, 1.0], "startSpeed": [1.5, 3.0],
                                "startSize": [0.14, 0.26], "startColor": "#FFE066",
                                "startColor2": "#FFFFFF", "randomColor": True}),
        ],
    }
    return {"root": root}


def figure_size(n):
    return 1.15 if n <= 5 else (1.0 if n <= 10 else 0.88)


def target_positions(n):
    cols = 5
    step = TARGET_STEP * figure_size(n)
    positions = []
    for k in range(n):
        row, col = divmod(k, cols)
        in_row = min(cols, n - row * cols)
        left = (AREA_LEFT + AREA_RIGHT) / 2 - (in_row - 1) * step / 2
        positions.append((left + col * step, TARGET_ROW_Y + row * step))
    return positions


def start_positions(n, rng):
    size = figure_size(n)
    rows_of_targets = math.ceil(n / 5)
    floor = TARGET_ROW_Y + rows_of_targets * TARGET_STEP * size + 0.3
    cols = n if n <= 5 else (5 if n <= 10 else 7)
    rows = math.ceil(n / cols)
    step_y = min(1.15, (START_TOP - floor) / max(rows - 1, 1)) if rows > 1 else 0
    step_x = (AREA_RIGHT - AREA_LEFT) / max(cols - 1, 1) if cols > 1 else 0
    step_x = min(step_x, 1.4 * size)
    # Small groups keep below the hills; the largest need the room up to them.
    ceiling = START_TOP if n > 10 else START_TOP - 0.6
    step_y = min(1.15, (ceiling - floor) / max(rows - 1, 1)) if rows > 1 else 0
    top = ceiling if rows > 1 else (ceiling + floor) / 2
    positions = []
    for k in range(n):
        row, col = divmod(k, cols)
        in_row = min(cols, n - row * cols)
        left = (AREA_LEFT + AREA_RIGHT) / 2 - (in_row - 1) * step_x / 2
        jitter = 0.12 if cols > 5 else 0.2
        x = left + col * step_x + rng.uniform(-jitter, jitter) + (0.25 if row % 2 else 0) * (cols > 5)
        y = top - row * step_y + rng.uniform(-jitter, jitter)
        positions.append((x, y))
    return positions


def groups(rng):
    out = []
    for n in range(1, TALLOS + 1):
        x0 = (n - 1) * SPACING
        size = figure_size(n)
        figures = []
        for k, (x, y) in enumerate(start_positions(n, rng)):
            # The group is scaled by the figure size; positions are given unscaled.
            f = {"prefab": "prefabs/game/figure.json", "name": "Figure %d" % (k + 1),
                 "position": vec(x / size, y / size, FIGURE_Z / size)}
            if n >= 10:
                f["overrides"] = {"": {"Item": {"is10": True}}}
            figures.append(f)
        targets = [{"name": "Target %d" % (k + 1), "position": vec(x / size, y / size, TARGET_Z / size),
                    "scale": 0.95,
                    "components": [{"type": "SpriteRenderer", "sprite": "art/game/target_slot.svg",
                                    "sortingOrder": 2, "color": [1, 1, 1, 0.9]}]}
                   for k, (x, y) in enumerate(target_positions(n))]
        out.append({
            "name": "Group %d" % n, "position": vec(x0, 0, 0), "scale": size,
            "components": [{
                "type": "CountingItemGroup",
                "countingItems": ["Items/Group %d/Figure %d" % (n, k + 1) for k in range(n)],
                "targetPositions": ["Items/Group %d/Targets/Target %d" % (n, k + 1) for k in range(n)],
                "targetsHolder": "Items/Group %d/Targets" % n,
                "moveToTargetDelay": 0.1, "moveToTargetDuration": 0.6,
                "moveToTargetEase": "OutBack"}],
            "children": [{"name": "Targets", "children": targets}] + figures,
        })
    return out


def landscape(rng):
    length = (TALLOS - 1) * SPACING
    objects = [{
        "name": "Ground", "position": vec(length / 2, -0.01, 60), "scale": [length + 200, 1, 150],
        "components": [{"type": "MeshRenderer", "mesh": "Plane",
                        "materials": ["materials/game/meadow.json"]}]}]
    hills = []
    # Copies side by side at one depth: their ends meet at the same heights.
    width = 16.0 * 3.2
    for i in range(int((length + 120) / width) + 2):
        hills.append({"name": "Hills %d" % (i + 1),
                      "position": vec(-60 + i * (width - 0.02), 4.2, 68),
                      "scale": [3.2, 3.0, 1],
                      "components": [{"type": "SpriteRenderer", "sprite": "art/game/hills.svg",
                                      "sortingOrder": -20}]})
    clouds = []
    for i in range(int(length / 14) + 4):
        clouds.append({"name": "Cloud %d" % (i + 1),
                       "position": vec(-30 + i * 14 + rng.uniform(-4, 4), rng.uniform(10.5, 13), 70),
                       "scale": rng.uniform(2.2, 3.4),
                       "components": [{"type": "SpriteRenderer", "sprite": "art/game/cloud.svg",
                                       "sortingOrder": -19}]})
    flowers = []
    for i in range(TALLOS):
        for j in range(3):
            flowers.append({"name": "Flower %d-%d" % (i + 1, j + 1),
                            "position": vec(i * SPACING + (rng.uniform(-9, -4.5) if j < 2 else rng.uniform(11, 15)),
                                            0.28, rng.uniform(1.5, 7)),
                            "scale": rng.uniform(0.9, 1.3),
                            "components": [{"type": "SpriteRenderer", "sprite": "art/game/flower.svg",
                                            "sortingOrder": -5}]})
    return objects + [{"name": "Hills", "children": hills}, {"name": "Clouds", "children": clouds},
                      {"name": "Flowers", "children": flowers}]


def rect(anchor_min, anchor_max, pivot, size, pos):
    return {"type": "RectTransform", "anchorMin": anchor_min, "anchorMax": anchor_max,
            "pivot": pivot, "sizeDelta": size, "anchoredPosition": pos}


def full(extra=None):
    c = rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])
    return c


def canvas():
    button = lambda name, r, sprite, extra=None: {
        "name": name, "components": [r, {"type": "Image", "sprite": "art/game/" + sprite,
                                         "preserveAspect": True},
                                     {"type": "Button", **(extra or {})}]}
    home = button("Home", rect([0, 1], [0, 1], [0, 1], [84, 84], [22, -22]), "home.svg",
                  {"onClick": [{"target": "Game Manager", "method": "ManagerGame.OnClick_Home"}]})
    # The arrows sit in the lower corners, below the Tallo's feet: in a counting turn the
    # Tallo stands at a quarter of the width, where on a 4:3 screen the widest ones reach
    # the left edge at the height of their bodies.
    previous = button("Arrow Previous", rect([0, 0], [0, 0], [0, 0], [110, 110], [20, 24]),
                      "arrow_previous.svg")
    nxt = button("Arrow Next", rect([1, 0], [1, 0], [1, 0], [110, 110], [-20, 24]),
                 "arrow_next.svg")
    replay = button("Replay", rect([0.62, 0.55], [0.62, 0.55], [0.5, 0.5], [190, 190], [0, 0]),
                    "replay.svg")
    replay["active"] = False
    replay["components"].append({"type": "ButtonPulse", "initialDelay": 1.5, "pulseInterval": 2.5})
    caption = {"name": "Count Caption", "components": [
        rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [220, 170], [0, 0]),
        {"type": "CountCaption", "text": "Canvas/Count Caption/Numeral",
         "shadowText": "Canvas/Count Caption/Numeral Shadow", "showDuration": 1.0,
         "popScale": 1.1, "gap": 12,
         "keepClear": ["Canvas/Arrow Previous", "Canvas/Arrow Next", "Canvas/Home",
                       "Canvas/Replay"]}],
        "children": [
            {"name": "Numeral Shadow", "components": [
                rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [5, -6]),
                {"type": "Text", "text": "", "fontSize": 150, "color": [0.16, 0.2, 0.35, 0.55],
                 "alignment": "MiddleCenter", "wrap": False, "raycastTarget": False}]},
            {"name": "Numeral", "components": [
                rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                {"type": "Text", "text": "", "fontSize": 150, "color": "#FFD23F",
                 "alignment": "MiddleCenter", "wrap": False, "raycastTarget": False}]}]}
    # The reward video: a dimmed backdrop (tapping it closes, too) under a framed screen
    # of the clip's 16:9 with a close button on its corner.
    video = {"name": "Video Panel", "active": False, "components": [full()], "children": [
        {"name": "Backdrop", "components": [
            full(), {"type": "Image", "color": [0.05, 0.08, 0.2, 0]}, {"type": "Button"}]},
        {"name": "Panel", "scale": 0, "components": [
            rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [920, 540], [0, 0]),
            {"type": "Image", "sprite": "art/game/video_frame.svg"}],
         "children": [
            {"name": "Screen", "components": [
                rect([0, 0], [1, 1], [0.5, 0.5], [-56, -64], [0, 4]),
                {"type": "RawImage", "color": "#FFFFFF", "raycastTarget": False},
                {"type": "VideoPlayer", "playOnAwake": False},
                {"type": "VideoScreen"}]},
            button("Quit", rect([1, 1], [1, 1], [0.5, 0.5], [96, 96], [-14, -10]), "close.svg")]}]}
    # A step's cover dims the screen but for a round spotlight on its target: a hole the
    # tutorial places and sizes over the target, and four wide bands around it.
    dim = [0.05, 0.08, 0.2, 0]

    def band(name, anchor_min, anchor_max, pivot, size):
        return {"name": name, "components": [
            rect(anchor_min, anchor_max, pivot, size, [0, 0]),
            {"type": "Image", "color": dim, "raycastTarget": False}]}

    cover = lambda name: {"name": name, "components": [
        rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [100, 100], [0, 0]),
        {"type": "Image", "sprite": "art/game/spotlight.svg", "color": dim,
         "raycastTarget": False}], "children": [
        band("Above", [0, 1], [1, 1], [0.5, 0], [20000, 20000]),
        band("Below", [0, 0], [1, 0], [0.5, 1], [20000, 20000]),
        band("Left", [0, 0], [0, 1], [1, 0.5], [20000, 0]),
        band("Right", [1, 0], [1, 1], [0, 0.5], [20000, 0])]}
    tutorial = {"name": "Tutorial", "components": [full()], "children": [
        cover("Modal Block"), cover("Modal Blob"),
        {"name": "Cursor", "components": [
            rect([0.5, 0.5], [0.5, 0.5], [0.32, 0.96], [120, 150], [0, 0]),
            {"type": "Image", "sprite": "art/game/hand.svg", "preserveAspect": True,
             "raycastTarget": False},
            {"type": "Animator", "controller": "anim/game/hand_controller.json"}]}]}
    fade = {"name": "Fade", "components": [
        full(), {"type": "Image", "color": "#FFFFFF"}]}
    return {"name": "Canvas", "components": [
        {"type": "Canvas", "scaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
         "matchWidthOrHeight": 0.5}, {"type": "RectTransform"}],
        "children": [previous, nxt, replay, home, video, tutorial, caption, fade]}


def scene():
    rng = random.Random(20)
    row = [{"prefab": "prefabs/tallo/tallo.json", "name": "Tallo %d" % n,
            "position": vec((n - 1) * SPACING, 0, 0),
            "overrides": {"": {"Tallo": {"talloNum": n}}}} for n in range(1, TALLOS + 1)]
    manager = {"name": "Game Manager", "components": [
        {"type": "ManagerGame", "celebrationDelay": 0.6, "celebrationDuration": 2.6,
         "narratorBus": "voice", "audioWellDone": "sfx_well_done",
         "voWellDone": "vo_well_done", "voWellDoneDelay": 1.0, "tlCatchphraseDelay": 0.3,
         "countCaption": "Canvas/Count Caption"},
        {"type": "CameraManager", "startCameraX": 0, "camera": "Main Camera", "moveDuration": 1.4,
         "cameraEaseType": "InOutCubic", "moveToPanelDuration": 0.7,
         "moveToPanelEaseType": "InOutQuad", "characterOffsetPercent": 0.25},
        {"type": "TalloBuilder", "talloTransforms": ["Row/Tallo %d" % n for n in range(1, TALLOS + 1)],
         "talloScales": SCALES},
        {"type": "ItemManager", "itemGroups": ["Items/Group %d" % n for n in range(1, TALLOS + 1)],
         "cam": "Main Camera", "widescreenThreshold": 1.9, "widescreenOffset": 1.4},
        {"type": "ScreenFadeTransition", "modal": "Canvas/Fade", "enterDuration": 0.6,
         "exitDuration": 0.4, "startEnabled": True},
        {"type": "Tutorial", "holder": "Canvas/Tutorial", "cursor": "Canvas/Tutorial/Cursor",
         "modalBlock": "Canvas/Tutorial/Modal Block", "modalBlob": "Canvas/Tutorial/Modal Blob",
         "startPosition": [420, -260], "cursorShowDelay": 0.5, "moveDelay": 0.4,
         "moveDuration": 0.9, "fadeoutDelay": 1.0, "audioTutorial_01": "vo_tutorial_tap_tallo",
         "audioTutorial_02": "vo_tutorial_tap_item"},
        {"type": "UIArrows", "arrowPrevious": "Canvas/Arrow Previous", "arrowNext": "Canvas/Arrow Next",
         "replayBtn": "Canvas/Replay", "audioTutorial_arrows": "vo_tutorial_arrows"},
        {"type": "ItemSoundManager",
         "voNarratorCount": ["vo_count_%02d" % n for n in range(1, TALLOS + 1)],
         "voNarratorCountHigh": ["vo_count_high_%02d" % n for n in range(1, TALLOS + 1)],
         "sfxTalloClick": "sfx_tap", "sfxCelebration": "sfx_celebration",
         "sfxShowVideo": "sfx_show_video"},
        {"type": "VideoPlayerManager", "videoUIHolder": "Canvas/Video Panel",
         "panel": "Canvas/Video Panel/Panel", "model": "Canvas/Video Panel/Backdrop",
         "btnQuit": "Canvas/Video Panel/Panel/Quit", "btnQuitOverlay": "Canvas/Video Panel/Backdrop",
         "videoPlayer": "Canvas/Video Panel/Panel/Screen",
         "videosEN": ["video/tallo_%02d.webm" % n for n in range(1, TALLOS + 1)]},
        {"type": "AnalyticsHelper"},
        {"type": "ScenePlaylist", "playlist": "music_game"}]}
    # Before the manager, so the voice mixer is known when the Tallos are built.
    mixer = {"name": "Audio Mixer", "components": [
        {"type": "AudioMixerSetup", "tlVoAudioMixer": "TLVOMixer",
         "tlVoAudioMixerGroup": "TLVOMixer/TLVO"}]}
    objects = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 7.8, -15], "rotation": [16, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 40, "backgroundColor": "#BFE6FF"}]},
        {"name": "Sun", "rotation": [30, -20, 0],
         "components": [{"type": "Light", "intensity": 0.45, "ambient": "#9E9E9E"}]},
    ] + landscape(rng) + [{"name": "Row", "children": row}, {"name": "Items", "children": groups(rng)},
                          mixer, manager, canvas()]
    return {"objects": objects}


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("assets/prefabs/game/figure.json", figure_prefab())
    write("assets/scenes/game.json", scene())
