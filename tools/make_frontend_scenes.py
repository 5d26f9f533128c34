#!/usr/bin/env python3
"""Writes the front end's scenes (Boot, Loading, Title, Parents), the gate prefab and the
scene build list from the layout rules below.

Run from the repository root after changing the layout: tools/make_frontend_scenes.py

Layout: a 1280 x 720 canvas matched half on width and half on height, so the canvas is
at least 1108 units wide (4:3) and 652 high (19.5:9). Everything important stays inside
1060 x 620 around the centre, or is anchored to a corner. Controls are at least 64 units.
"""
import json

INK = "#2E2A40"
SOFT_INK = "#4A4766"
BLUE = "#5B6BC0"
PAGE = "#EEF1FA"
SKY = "#BFE6FF"
TABLE = "StringAssetTable"
# One colour per letter of the title, from the Tallos' own palette.
LETTER_COLOURS = ["#EF5B5B", "#FFA62B", "#FFD23F", "#3BCEAC", "#4D96FF", "#9B5DE5"]
# 5 x 5 block letters, top row first.
GLYPHS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#.."],
    "A": [".###.", "#...#", "#####", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#####"],
    "O": [".###.", "#...#", "#...#", "#...#", ".###."],
    "S": [".####", "#....", ".###.", "....#", "####."],
}
# The game's own ids: the Play Store's and the software centre's (AppStream, as the
# install's metainfo describes it). There is no App Store id and no sibling app yet:
# their links stay empty, and the buttons that would open them are hidden.
APP_ID = "org.tallos.Tallos"
STORE_LINKS = {
    "urlIOS": "",
    "urlAndroid": "market://details?id=" + APP_ID,
    "urlKindle": "market://details?id=" + APP_ID,
    "urlLinux": "appstream://" + APP_ID,
    "urlIOSBrindle": "",
    "urlAndroidBrindle": "",
    "urlKindleBrindle": "",
    "urlLinuxBrindle": "",
}
LANGUAGES = [("en", "English"), ("es", "Español"), ("fr", "Français"), ("pt", "Português"),
             ("de", "Deutsch"), ("ko", "한국어")]


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), size=(100, 100), pos=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min),
            "anchorMax": list(anchor_max or anchor_min), "pivot": list(pivot),
            "sizeDelta": list(size), "anchoredPosition": list(pos)}


def full():
    return rect((0, 0), (1, 1), size=(0, 0))


def inset(x=24, y=16):
    """The parent's rectangle less a margin: a caption keeps clear of its button's edge."""
    return rect((0, 0), (1, 1), size=(-x, -y))


def image(sprite=None, color=None, raycast=True, preserve=False):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = "art/frontend/" + sprite
    if color:
        c["color"] = color
    if not raycast:
        c["raycastTarget"] = False
    if preserve:
        c["preserveAspect"] = True
    return c


def text(size, color=INK, align="MiddleCenter", key=None, value="", bold=False, wrap=True):
    out = [{"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
            "wrap": wrap, "raycastTarget": False, **({"font": "bold"} if bold else {})}]
    if key:
        out.append({"type": "LocalizedText", "text": {"table": TABLE, "key": key}})
    return out


def obj(name, components, children=None, active=True):
    o = {"name": name, "components": components}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def call(target, method, **arg):
    c = {"target": target, "method": method}
    c.update(arg)
    return c


def label(name, r, size, key=None, value="", color=INK, align="MiddleCenter", bold=False):
    return obj(name, [r] + text(size, color, align, key, value, bold))


def button(name, r, sprite, on_click, caption=None, color=None, caption_size=30, caption_color=INK):
    children = []
    if caption:
        children.append(label("Label", inset(), caption_size, caption, color=caption_color, bold=True))
    return obj(name, [r, image(sprite, color), {"type": "Button", "onClick": on_click}], children)


def camera(color, position=(0, 2.6, -11), tilt=8):
    return {"name": "Main Camera", "tag": "MainCamera", "position": list(position),
            "rotation": [tilt, 0, 0],
            "components": [{"type": "Camera", "fieldOfView": 40, "backgroundColor": color}]}


def canvas(children, order=0):
    return obj("Canvas", [{"type": "Canvas", "scaleMode": "ScaleWithScreenSize",
                           "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
                           "sortingOrder": order}, {"type": "RectTransform"}], children)


def fade_cover(name="Fade"):
    return obj(name, [full(), image(color="#FFFFFF")])


def focus_ring():
    return obj("Focus Ring", [rect(size=(100, 100)), image("focus_ring.svg", raycast=False)],
               active=False)


# ---- The gate --------------------------------------------------------------------------

def gate_prefab():
    boxes = []
    for i in range(4):
        boxes.append(obj("Box %d" % (i + 1), [
            rect(pos=(-165 + i * 110, 0), size=(96, 96)), image("box.svg"),
            {"type": "Button", "onClick": [call(".", "ParentGate.OnClickTextBox", int=i)]}],
            [label("Digit", full(), 60, bold=True)]))
    keys = []
    for d in range(10):
        row, col = divmod(d, 5)
        digit = (d + 1) % 10  # 1 2 3 4 5 / 6 7 8 9 0
        keys.append(obj("Key %d" % digit, [
            rect(pos=(-240 + col * 120, -row * 92), size=(104, 78)), image("button.svg", BLUE),
            {"type": "Button", "onClick": [call(".", "ParentGate.OnClickNumber", int=digit)]}],
            [label("Label", full(), 44, value=str(digit), color="#FFFFFF", bold=True)]))
    # 600 high: a margin above and below it on a 19.5:9 screen (652 units high).
    panel = obj("Panel", [rect(size=(780, 600)), image("panel.svg")], [
        label("Title", rect(pos=(0, 228), size=(600, 56)), 40, "parentgate-title", bold=True),
        label("Prompt", rect(pos=(0, 180), size=(640, 40)), 28, "parentgate-prompt", color=SOFT_INK),
        label("Code", rect(pos=(0, 128), size=(700, 60)), 40, color=BLUE, bold=True),
        obj("Boxes", [rect(pos=(0, 36), size=(440, 96))], boxes),
        obj("Keypad", [rect(pos=(0, -104), size=(600, 170))], keys),
        button("Close", rect((1, 1), pivot=(1, 1), pos=(-18, -18), size=(76, 76)), "close.svg",
               [call(".", "ParentGate.OnCloseClick")]),
    ])
    root = obj("Parent Gate", [full(), {
        "type": "ParentGate", "textCodeDisplay": "Panel/Code", "codeLen": 4,
        "correctDuration": 2.0, "wrongDuration": 1.0,
        "codes": ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9"],
        "textBoxes": ["Panel/Boxes/Box %d/Digit" % (i + 1) for i in range(4)],
        "boxImages": ["Panel/Boxes/Box %d" % (i + 1) for i in range(4)],
        "colorNormal": BLUE, "colorCorrect": "#2FA84F", "colorWrong": "#E0483E",
        "btnClose": "Panel/Close", "modalBlock": "Modal Block"}],
        [obj("Modal Block", [full(), image(color=[0.12, 0.13, 0.25, 0.62])]), panel])
    return {"root": root}


def trailer_prefab():
    backdrop = obj("Video Backdrop", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -30), size=(800, 450)),
                                      image(color="#000000", raycast=False)])
    video = obj("Video", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -30), size=(800, 450)),
                          {"type": "RawImage", "color": [1, 1, 1, 1]},
                          {"type": "UIVideoPlayer", "image": "Panel/Video",
                           "videoToPlay": "video/trailer.webm", "autoPlay": False}],
                [obj("Hidden Buy", [full(), image(color=[1, 1, 1, 0]),
                                    {"type": "Button", "transition": "None",
                                     "onClick": [call(".", "VideoTrailer.OnClick_OpenStoreLink")]}])])
    panel = obj("Panel", [rect(size=(880, 600)), image("panel.svg")], [
        backdrop, video,
        button("Buy", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 30), size=(360, 80)), "button.svg",
               [call(".", "VideoTrailer.OnClick_OpenStoreLink")], "trailer-buy", "#43C46B", 30,
               "#FFFFFF"),
        button("Close", rect((1, 1), pivot=(0.5, 0.5), pos=(-10, -10), size=(76, 76)), "close.svg",
               [call(".", "VideoTrailer.OnClick_Close")]),
    ])
    root = obj("Trailer", [full(), {
        "type": "VideoTrailer", "modalBlock": "Modal Block", "panel": "Panel", "buyBtn": "Panel/Buy",
        "transitionDuration": 0.5, "soundPop": "sfx_close_pop", "hiddenBuyButton": "Panel/Video/Hidden Buy",
        "hiddenBuyButtonDelay": 20.0, "uiVideoPlayer": "Panel/Video",
        "parentGateTemplate": "Canvas/Parent Gate Template"}],
        [obj("Modal Block", [full(), image(color=[0.08, 0.09, 0.2, 0.7])]), panel])
    return {"root": root}


def gate_template():
    return {"prefab": "prefabs/frontend/parent_gate.json", "name": "Parent Gate Template",
            "active": False}


# ---- Boot and loading ------------------------------------------------------------------

def boot_scene():
    return {"objects": [camera(SKY), obj("Boot", [
        {"type": "InitTweenEngine"},
        {"type": "SetUpLocalization", "_loadNewScene": "Boot"},
        {"type": "LoadNewSceneOnStart", "sceneBuildIndex": 0}]),
        # Analytics and crash reports from the first scene on, for the whole run.
        obj("Analytics", [{"type": "AnalyticsHelper", "keepAcrossScenes": True}])]}


def loading_scene():
    cubes = []
    for i in range(5):
        cubes.append(obj("Cube %d" % (i + 1), [
            rect(pos=(-160 + i * 80, 0), size=(64, 64)), image("cube.svg", LETTER_COLOURS[i], raycast=False),
            {"type": "ButtonPulse", "initialDelay": 0.05 + 0.12 * i, "pulseInterval": 0.6,
             "pulseScale": [1.3, 1.3, 1.3], "pulseDuration": 0.25}]))
    screen = obj("Loading Screen", [full(), {"type": "CanvasGroup", "alpha": 1}], [
        obj("Background", [full(), image(color=SKY)]),
        obj("Cubes", [rect(pos=(0, 0), size=(420, 80))], cubes)])
    cover = obj("Cover", [full(), image(color="#FFFFFF")])
    return {"objects": [camera(SKY), canvas([screen, cover]), obj("Loader", [
        {"type": "LoadScene", "canvasGroup": "Canvas/Loading Screen", "minLoadTime": 1.0,
         "modal": "Canvas/Cover"}])]}


# ---- Title -----------------------------------------------------------------------------

def title_letters():
    word = "TALLOS"
    cube, gap = 26, 0
    letter_w = 5 * cube + 4 * gap
    spacing = 22
    total = len(word) * letter_w + (len(word) - 1) * spacing
    letters = []
    for i, ch in enumerate(word):
        cells = []
        for r, line in enumerate(GLYPHS[ch]):
            for c, mark in enumerate(line):
                if mark != "#":
                    continue
                cells.append(obj("Cube %d-%d" % (r + 1, c + 1), [
                    rect(pos=(-letter_w / 2 + cube / 2 + c * (cube + gap),
                              letter_w / 2 - cube / 2 - r * (cube + gap)), size=(cube, cube)),
                    image("cube.svg", LETTER_COLOURS[i], raycast=False)]))
        x = -total / 2 + letter_w / 2 + i * (letter_w + spacing)
        letters.append(obj("Letter %d %s" % (i + 1, ch), [
            rect(pos=(x, 0), size=(letter_w, letter_w)),
            {"type": "UIAutoAnimate", "BaseDelay": 0.3, "Delay": 0.08 * i, "DurationEnter": 0.55,
             "ScaleOnStart": 0, "ScaleTarget": 1}], cells))
    return obj("Title Letters", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -48), size=(total, 130))],
               letters)


def title_scene():
    play = button("Play", rect(pos=(0, 20), size=(230, 230)), "play.svg",
                  [call("Title Screen", "UITitleScreen.OnClick_Play")])
    play["components"] += [
        {"type": "UIAutoAnimate", "BaseDelay": 0.8, "Delay": 0, "DurationEnter": 0.6,
         "ScaleOnStart": 0, "ScaleTarget": 1},
        {"type": "ButtonPulse", "initialDelay": 2.0, "pulseInterval": 3.0,
         "pulseScale": [1.12, 1.12, 1.12], "pulseDuration": 0.35}]
    parents = button("Grown-ups", rect((1, 1), pivot=(1, 1), pos=(-24, -24), size=(72, 72)),
                     "grownups.svg", [call("Title Screen", "UITitleScreen.OnClick_Parents")])
    parents["components"].append({"type": "UIAutoAnimate", "BaseDelay": 1.2, "DurationEnter": 0.4,
                                  "ScaleOnStart": 1, "ScaleTarget": 1, "AlphaOnStart": 0,
                                  "AlphaTarget": 1})
    letters = title_letters()
    ui = canvas([letters, play, parents, gate_template(), focus_ring(), fade_cover()])
    ui["components"].append({"type": "KeyboardFocus", "focusRing": "Canvas/Focus Ring",
                             "startFocus": "Canvas/Play"})
    screen = obj("Title Screen", [
        {"type": "UITitleScreen", "modal": "Canvas/Fade", "fadeDuration": 0.5, "fadeEase": "OutQuad",
         "animatedButtons": ["Canvas/Title Letters/Letter %d %s" % (i + 1, c)
                             for i, c in enumerate("TALLOS")] + ["Canvas/Play", "Canvas/Grown-ups"],
         "audioIntro": "sfx_title_intro",
         **STORE_LINKS,
         "parentGateTemplate": "Canvas/Parent Gate Template"},
        {"type": "ScreenFadeTransition", "modal": "Canvas/Fade", "enterDuration": 0.6,
         "exitDuration": 0.4, "startEnabled": True},
        # The title's music loop through the playlists (so the music switch governs it);
        # the intro plays over it.
        {"type": "ScenePlaylist", "playlist": "music_title"}])
    # Tallos 1 to 5 from left to right, in two rows around the Play button: inside a 4:3
    # screen whatever a waving arm does, none in front of another or of the button.
    # (number, x, z, scale): the odd ones in front, below the button; the even ones behind.
    placements = [(1, -4.3, -6.0, 0.42), (2, -3.6, -0.5, 0.6), (3, 0.0, -7.2, 0.3),
                  (4, 3.8, -0.5, 0.45), (5, 4.3, -6.0, 0.26)]
    tallos = [{"prefab": "prefabs/tallo/tallo.json", "name": "Tallo %d" % n, "position": [x, 0, z],
               "rotation": [0, 0, 0], "overrides": {"": {"Tallo": {"talloNum": n}}}}
              for n, x, z, _ in placements]
    world = [
        camera(SKY, (0, 5.0, -16), 12),
        {"name": "Sun", "rotation": [30, -20, 0],
         "components": [{"type": "Light", "intensity": 0.45, "ambient": "#9E9E9E"}]},
        {"name": "Ground", "position": [0, -0.01, 20], "scale": [120, 1, 60],
         "components": [{"type": "MeshRenderer", "mesh": "Plane",
                         "materials": ["materials/game/meadow.json"]}]},
        {"name": "Hills", "children": [
            {"name": "Hills %d" % (i + 1), "position": [-36 + i * 24, 3.4, 40], "scale": [2.6, 2.4, 1],
             "components": [{"type": "SpriteRenderer", "sprite": "art/game/hills.svg",
                             "sortingOrder": -20}]} for i in range(4)]},
        {"name": "Flowers", "children": [
            {"name": "Flower %d" % (i + 1), "position": [x, 0.28, z], "scale": sc,
             "components": [{"type": "SpriteRenderer", "sprite": "art/game/flower.svg",
                             "sortingOrder": -5}]}
            for i, (x, z, sc) in enumerate([(-1.8, -9.0, 0.8), (1.6, -9.6, 0.7), (-6.5, -7.0, 1.0),
                                            (6.8, -7.5, 0.9), (-0.4, -4.0, 1.1), (2.2, -2.5, 1.0),
                                            (-8.5, -1.0, 1.2), (8.8, 0.0, 1.2), (-2.4, 1.5, 1.2)])]},
        {"name": "Tallos", "components": [
            {"type": "TitleTallos", "tallos": ["Tallos/Tallo %d" % p[0] for p in placements],
             "scales": [p[3] for p in placements], "firstWaveDelay": 1.2, "waveInterval": 2.2}],
         "children": tallos},
    ]
    return {"objects": world + [ui, screen]}


# ---- Grown-ups area --------------------------------------------------------------------

CONTENT = (1040, 420)


def tab(name, index, key):
    r = rect((0.5, 1), pivot=(0.5, 1), pos=(-390 + index * 260, -112), size=(240, 72))
    return obj(name, [r, image("tab_off.svg"),
                      {"type": "Button", "onClick": [call("Canvas/Parents/Section/Tabs/" + name,
                                                          "ParentsTab.OnTabClicked")]},
                      {"type": "ParentsTab", "image": "Canvas/Parents/Section/Tabs/" + name,
                       "panelOn": "art/frontend/tab_on.svg", "panelOff": "art/frontend/tab_off.svg",
                       "label": "Canvas/Parents/Section/Tabs/%s/Label" % name,
                       "textColorOff": SOFT_INK, "textColorOn": "#FFFFFF"}],
               [label("Label", inset(16), 28, key, bold=True)])


def panel(name, tab_name, children, extra=None):
    comps = [rect(pos=(0, -84), size=CONTENT), image("panel.svg"),
             {"type": "ParentsPanel", "tab": "Canvas/Parents/Section/Tabs/" + tab_name}]
    comps += extra or []
    return obj(name, comps, children)


def wide_button(name, pos, key, on_click, color="#FFFFFF", caption_color=INK, width=300, height=76,
                caption_size=26):
    return button(name, rect(pos=pos, size=(width, height)), "button.svg", on_click, key, color,
                  caption_size, caption_color)


def switch(name, y, key, method):
    path = "Canvas/Parents/Section/Settings/%s/Switch" % name
    return obj(name, [rect(pos=(0, y), size=(760, 90))], [
        label("Label", rect((0, 0.5), pivot=(0, 0.5), pos=(40, 0), size=(520, 80)), 32, key,
              align="MiddleLeft"),
        obj("Switch", [rect((1, 0.5), pivot=(1, 0.5), pos=(-40, 0), size=(140, 70)),
                       image("switch_track.svg"),
                       {"type": "Slider", "minValue": 0, "maxValue": 1, "wholeNumbers": True,
                        "value": 1, "fillRect": path + "/Fill Area/Fill",
                        "handleRect": path + "/Handle Area/Handle",
                        "onValueChanged": [call("Canvas/Parents",
                                                "ParentsInGameManager." + method)]}], [
            obj("Fill Area", [rect((0, 0), (1, 1), size=(-8, -8))], [
                obj("Fill", [rect((0, 0), (1, 1), size=(0, 0)), image("switch_track.svg", "#43C46B",
                                                                       raycast=False)])]),
            obj("Handle Area", [rect((0, 0), (1, 1), size=(-70, 0))], [
                obj("Handle", [rect(size=(70, 0)), image("switch_knob.svg", raycast=False)])]),
        ]),
    ])


def store_button(name, key, method, app):
    about = "Canvas/Parents/Section/About"
    b = button(name, rect(size=(300, 84)), "button.svg", [call(about, "ParentsPanel." + method)], key,
               BLUE, 26, "#FFFFFF")
    b["components"].append({"type": "StoreLinkButton", "app": app})
    return b


def scrolling_modal(name, title_key, extra=None):
    """A pop-up over the whole area with a title and a scrolling list of lines: the
    list follows a drag, the two arrow buttons (keyboard and switch users) and closes
    with its close button or Escape."""
    path = "Canvas/Parents/%s/Panel" % name
    panel_obj = obj("Panel", [rect(size=(1000, 560)), image("panel.svg")], [
        label("Title", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -24), size=(760, 56)), 36, title_key,
              bold=True),
        obj("List", [rect(pos=(-40, -30), size=(820, 420)), image(color=[1, 1, 1, 0]),
                     {"type": "ScrollingText", "text": path + "/List/Lines", "visibleLines": 11,
                      "lineChars": 66}],
            [obj("Lines", [full(), *text(22, align="UpperLeft", wrap=False)])]),
        button("Up", rect(pos=(440, 60), size=(80, 80)), "scroll_up.svg",
               [call(path + "/List", "ScrollingText.ScrollUp")]),
        button("Down", rect(pos=(440, -130), size=(80, 80)), "scroll_down.svg",
               [call(path + "/List", "ScrollingText.ScrollDown")]),
        button("Close", rect((1, 1), pivot=(1, 1), pos=(-18, -18), size=(76, 76)), "close.svg",
               [call("Canvas/Parents/" + name, "ModalPanel.Close")]),
    ])
    return obj(name, [full(), {"type": "ModalPanel"}] + (extra or []),
               [obj("Blocker", [full(), image(color=[0.12, 0.13, 0.25, 0.55])]), panel_obj],
               active=False)


def parents_scene():
    root = "Canvas/Parents"
    section = "Canvas/Parents/Section"
    about = panel("About", "About Tab", [
        label("Text", rect(pos=(0, 108), size=(900, 130)), 28, "parents-about-text"),
        obj("Links", [rect(pos=(0, -23), size=(1000, 84)), {"type": "CentredRow", "spacing": 30}], [
            store_button("Rate", "parents-rate-us", "OpenAppUrl", "game"),
            store_button("Other App", "parents-other-app", "OpenAppUrlBrindle", "brindle"),
            obj("Website", [rect(size=(300, 84)), image("button.svg", BLUE),
                            {"type": "Button", "onClick": [call(section + "/About/Links/Website",
                                                                "ParentsOpenURL.OnClickOpenURL")]},
                            {"type": "ParentsOpenURL", "url": ""}],
                [label("Label", inset(), 26, "parents-website", color="#FFFFFF", bold=True)])]),
        obj("Actions", [rect(pos=(0, -131), size=(1000, 84)), {"type": "CentredRow", "spacing": 20}], [
            wide_button("Reset", (0, 0), "parents-reset-progress",
                        [call(root, "ParentsManager.OnClickResetGame")], "#F4D6D5", "#A3302B", 320, 84, 24),
            obj("Trailer", [rect(size=(320, 84)), image("button.svg", "#FFE08A"),
                            {"type": "Button", "onClick": [call(section + "/About/Actions/Trailer",
                                                                "TrailerOpener.OnClick_Open")]},
                            {"type": "TrailerOpener", "trailerPrefab": "prefabs/frontend/trailer.json",
                             "parent": "Canvas"}],
                [label("Label", inset(), 24, "parents-trailer", bold=True)]),
            wide_button("Credits", (0, 0), "parents-credits",
                        [call(root + "/Credits", "ModalPanel.Open")], "#F3F4FB", INK, 320, 84, 24),
        ]),
    # A build with no store page and no web site (the browser's) has an empty links row:
    # the column closes up around it.
    ], [{"type": "CentredColumn", "spacing": 24}])
    buttons = []
    for i, (code, name) in enumerate(LANGUAGES):
        row, col = divmod(i, 3)
        path = section + "/Languages/" + name
        buttons.append(obj(name, [rect(pos=(-320 + col * 320, 80 - row * 130), size=(280, 96)),
                                  image("button.svg", "#F3F4FB"),
                                  {"type": "Button", "onClick": [call(path, "LanguageBtn.UE_Selected")]},
                                  {"type": "LanguageBtn", "_border": path + "/Border", "_code": code}],
                           [obj("Border", [rect((0, 0), (1, 1), size=(6, 6), pos=(0, 2)),
                                           image("border.svg", "#FFFFFF", raycast=False)]),
                            label("Label", inset(), 32, value=name, bold=True)]))
    languages = panel("Languages", "Languages Tab", buttons,
                      [{"type": "LanguageSelection",
                        "_languageBtns": [section + "/Languages/" + n for _, n in LANGUAGES]}])
    settings = panel("Settings", "Settings Tab", [
        switch("Voice", 110, "settings-voice-effects", "MuteVoiceSFX"),
        switch("Music", 0, "settings-music", "MuteMusic"),
        switch("Captions", -110, "settings-captions", "SetCountCaptions"),
    ])
    privacy = panel("Privacy", "Privacy Tab", [
        label("Text", rect(pos=(0, 150), size=(940, 90)), 26, "privacy-text"),
        label("Kept", rect(pos=(0, 20), size=(880, 160)), 26, align="MiddleLeft"),
        obj("Actions", [rect(pos=(0, -140), size=(1000, 84)), {"type": "CentredRow", "spacing": 40}], [
            wide_button("Show Records", (0, 0), "privacy-show-records",
                        [call(section + "/Privacy", "PrivacyPanel.OnClick_ShowRecords")],
                        BLUE, "#FFFFFF", 380, 84),
            wide_button("Delete", (0, 0), "privacy-delete",
                        [call(section + "/Privacy", "PrivacyPanel.OnClick_DeleteData")],
                        "#F4D6D5", "#A3302B", 380, 84)])],
        [{"type": "PrivacyPanel", "keptText": section + "/Privacy/Kept",
          "recordsPanel": root + "/Records", "recordsList": root + "/Records/Panel/List"}])
    tabs = obj("Tabs", [full()], [tab("About Tab", 0, "parents-tab-about"),
                                  tab("Languages Tab", 1, "parents-tab-languages"),
                                  tab("Settings Tab", 2, "parents-tab-settings"),
                                  tab("Privacy Tab", 3, "parents-tab-privacy")])
    header = [
        label("Heading", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -28), size=(700, 64)), 42,
              "parentgate-title", bold=True),
        button("Close", rect((1, 1), pivot=(1, 1), pos=(-24, -24), size=(76, 76)), "close.svg",
               [call(section, "ParentSection.OnCloseBtnClick")]),
    ]
    section_obj = obj("Section", [full(), {
        "type": "ParentSection",
        "panels": [section + "/" + n for n in ("About", "Languages", "Settings", "Privacy")],
        "disabledPanels": [], "firstPanel": section + "/About"}],
        header + [tabs, about, languages, settings, privacy])
    parents = obj("Parents", [full(), {
        "type": "ParentsManager", "parentSection": section,
        "parentGateTemplate": "Canvas/Parent Gate Template", "showOnStart": True,
        "skipParentGate": True, "rateMe": "Canvas/Parents"},
        {"type": "ParentsInGameManager",
         "sliderVoiceSFX": section + "/Settings/Voice/Switch",
         "sliderMusic": section + "/Settings/Music/Switch",
         "sliderCaptions": section + "/Settings/Captions/Switch"},
        {"type": "ScreenFadeTransition", "modal": "Canvas/Fade", "enterDuration": 0.5,
         "exitDuration": 0.4, "startEnabled": True},
        {"type": "RateMe", "showOnStart": False, "localizeTexts": True,
         "androidPlayStoreAppBundleId": APP_ID, "appStreamId": APP_ID}],
        [section_obj, scrolling_modal("Credits", "parents-credits", [{"type": "CreditsPanel",
                                                                     "credits": "credits/CREDITS",
                                                                     "list": root + "/Credits/Panel/List"}]),
         scrolling_modal("Records", "privacy-records-title")])
    parents["components"][1]["inGameManager"] = root
    ui = canvas([obj("Background", [full(), image(color=PAGE)]), parents, gate_template(),
                 focus_ring(), fade_cover()])
    ui["components"].append({"type": "KeyboardFocus", "focusRing": "Canvas/Focus Ring",
                             "onEscape": [call(section, "ParentSection.OnCloseBtnClick")]})
    links = obj("Store Links", [{"type": "StoreLinks", **STORE_LINKS}])
    return {"objects": [camera(PAGE), links, ui]}


def build_list():
    return {"scenes": [
        {"name": "Loading", "path": "scenes/loading.json"},
        {"name": "Title", "path": "scenes/title.json"},
        {"name": "Parents", "path": "scenes/parents.json"},
        {"name": "Game", "path": "scenes/game.json"},
        {"name": "Boot", "path": "scenes/boot.json"},
        {"name": "Row", "path": "scenes/row.json"},
        {"name": "Sample", "path": "scenes/sample.json"},
    ]}


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    import os
    os.makedirs("assets/prefabs/frontend", exist_ok=True)
    write("assets/prefabs/frontend/parent_gate.json", gate_prefab())
    write("assets/prefabs/frontend/trailer.json", trailer_prefab())
    write("assets/scenes/boot.json", boot_scene())
    write("assets/scenes/loading.json", loading_scene())
    write("assets/scenes/title.json", title_scene())
    write("assets/scenes/parents.json", parents_scene())
    write("assets/scenes/build.json", build_list())
