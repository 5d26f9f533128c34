// Starts the game on the page: checks for WebGL 2, shows the loading screen and its
// progress while the boot package (the boot, loading and title assets) and the program
// arrive, then fetches the game package (voices and videos) while the title is shown.
// Page parameters: scene, locale, seed (as the desktop options), script (URL of an
// automation script; the dump is then written and, with report=1, posted to /report),
// timer=1 (frames driven by a timer instead of the display).
(function () {
  "use strict";
  var params = new URLSearchParams(window.location.search);
  var progress = document.getElementById("progress");
  var message = document.getElementById("message");
  var loading = document.getElementById("loading");
  var canvas = document.getElementById("canvas");
  var timings = {};
  var log = [];

  function mark(name) {
    // Milliseconds since the navigation started.
    if (!(name in timings)) timings[name] = Math.round(performance.now());
  }

  function show(text) {
    message.textContent = text;
  }

  // The class alone is checked (a context made here would cost the start a second on a
  // software renderer); a context that then fails to start says so too (tallosFailed).
  function noWebGl() {
    loading.style.display = "";
    progress.parentNode.style.display = "none";
    show("Tallos needs a browser with WebGL 2. Please try an up-to-date Chrome, Firefox, " +
         "Safari or Edge, or turn on hardware acceleration in the browser's settings.");
  }
  if (typeof WebGL2RenderingContext === "undefined") {
    noWebGl();
    return;
  }

  var args = [];
  ["scene", "locale", "seed"].forEach(function (name) {
    if (params.has(name)) args.push("--" + name, params.get(name));
  });
  var width = Math.max(320, Math.round(window.innerWidth || 1280));
  var height = Math.max(240, Math.round(window.innerHeight || 720));
  args.push("--size", width + "x" + height);
  var scriptUrl = params.get("script");
  if (scriptUrl) args.push("--script", "/run/script.txt", "--dump", "/run/dump.json");

  var gameRequested = false;
  function setProgress(fraction) {
    progress.style.width = Math.round(Math.min(1, Math.max(0, fraction)) * 100) + "%";
  }

  var Module = window.Module = {
    arguments: args,
    canvas: canvas,
    tallosTimerLoop: params.get("timer") === "1",
    preRun: [],
    print: function (text) {
      console.log(text);
      log.push(text);
      if (text.indexOf("[SceneManager] Loaded scene Title") >= 0) mark("title");
    },
    printErr: function (text) {
      console.error(text);
      log.push(text);
    },
    // "Downloading data... (loaded/total)" from the packages' loaders.
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) setProgress(Number(m[1]) / Number(m[2]));
    },
    // Once the game package is asked for, its dependency is the last one to go.
    monitorRunDependencies: function (left) {
      if (gameRequested && left === 0) Module.tallosGameReady = true;
    },
    tallosFirstFrame: function () {
      mark("firstFrame");
      loading.style.display = "none";
      canvas.focus();
      fetchGamePackage();
    },
    tallosFailed: noWebGl,
    tallosFinished: function (exitCode) {
      mark("finished");
      if (Module._tallos_frame_ms) timings.frameMs = Module._tallos_frame_ms();
      var shot = "";
      try { shot = canvas.toDataURL("image/png"); } catch (e) { shot = ""; }
      report(exitCode, shot);
    },
    onAbort: function (what) {
      show("The game stopped: " + what);
      report(-1, "");
    },
  };

  // The page's data folder reaches lasting storage when the page goes away, too.
  function saveData() {
    if (Module._tallos_save_data) Module._tallos_save_data();
  }
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") saveData();
  });
  window.addEventListener("pagehide", saveData);

  if (scriptUrl) {
    Module.preRun.push(function () {
      Module.addRunDependency("script");
      fetch(scriptUrl).then(function (r) {
        if (!r.ok) throw new Error("HTTP " + r.status);
        return r.text();
      }).then(function (text) {
        FS.mkdirTree("/run");
        FS.writeFile("/run/script.txt", text);
        Module.removeRunDependency("script");
      }).catch(function (e) {
        console.error("[Page] the script " + scriptUrl + " cannot be fetched: " + e);
        FS.mkdirTree("/run");
        Module.removeRunDependency("script");
      });
    });
  }

  function report(exitCode, screenshot) {
    var dump = null;
    try { dump = FS.readFile("/run/dump.json", {encoding: "utf8"}); } catch (e) { dump = null; }
    document.title = "Tallos (finished " + exitCode + ")";
    if (params.get("report") !== "1") return;
    var settings = null;
    try {
      settings = JSON.parse(FS.readFile("/home/web_user/tallos/settings.json", {encoding: "utf8"}));
    } catch (e) { settings = null; }
    var body = JSON.stringify({exitCode: exitCode, timings: timings, dump: dump, settings: settings,
                               screenshot: screenshot, log: log.slice(-400)});
    fetch("/report", {method: "POST", body: body}).catch(function () {});
  }

  function load(src, done) {
    var script = document.createElement("script");
    script.src = src;
    script.onload = done || null;
    script.onerror = function () {
      loading.style.display = "";
      show("Part of the game could not be fetched (" + src + "). Please check the connection " +
           "and reload the page.");
    };
    document.body.appendChild(script);
  }

  function fetchGamePackage() {
    if (gameRequested) return;
    gameRequested = true;
    load("tallos-game.js");
  }

  mark("pageScript");
  // A scene opened directly may need the game package from its first frame.
  var direct = params.has("scene") && ["Boot", "Loading", "Title"].indexOf(params.get("scene")) < 0;
  if (direct) {
    gameRequested = true;
    load("tallos-boot.js", function () {
      load("tallos-game.js", function () { load("tallos.js"); });
    });
  } else {
    load("tallos-boot.js", function () { load("tallos.js"); });
  }
})();
