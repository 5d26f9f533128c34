// Starts the game on the page: checks for WebGL 2, shows the loading screen and its
// progress while the start package (what the boot and loading scenes need) and the program
// arrive, fetches the main package (the rest but the voices and videos) once the first
// frame is drawn, for which the game's loading screen holds the title, then only what the
// child needs next: the voices of the language in use
// (fetched again when it changes) and, in English, the reward videos of the current Tallo
// and the next, one by one. Every download is tried a few times with growing pauses; when
// it still fails the page says what is missing and offers to try again. A service worker
// keeps the build for the next visit, with or without a connection.
// Page parameters: scene, locale, seed (as the desktop options), script (URL of an
// automation script; the dump is then written and, with report=1, posted to the script's
// server at /report), timer=1 (frames driven by a timer instead of the display).
(function () {
  "use strict";
  // Written by tools/web-build: the build's version, the voices' languages, the videos
  // and the size of each package's data.
  var BUILD = /*@BUILD@*/ {version: "dev", languages: ["en"], videos: [], sizes: {}};
  var LANGUAGE_NAMES = {en: "English", es: "Spanish", fr: "French", pt: "Portuguese",
                        de: "German", ko: "Korean"};
  // Pauses before the second, third and fourth try of a download.
  var RETRY_PAUSES_MS = [500, 1500, 3000];
  var DATA_DIR = "/home/web_user/tallos";

  var params = new URLSearchParams(window.location.search);
  var progress = document.getElementById("progress");
  var message = document.getElementById("message");
  var retryButton = document.getElementById("retry");
  var notice = document.getElementById("notice");
  var loading = document.getElementById("loading");
  var canvas = document.getElementById("canvas");
  var timings = {};
  var fetched = {};  // what the page downloaded by the marks, for the figures
  var log = [];

  function mark(name) {
    // Milliseconds since the navigation started.
    if (name in timings) return;
    timings[name] = Math.round(performance.now());
    fetched[name] = performance.getEntriesByType("resource").map(function (entry) {
      return entry.name.replace(/^.*\//, "").replace(/\?.*$/, "");
    });
  }

  function show(text) {
    message.textContent = text;
  }

  // The class is checked here; the page's early context (index.html) is null without
  // WebGL 2, and the program then fails to start and says so too (tallosFailed).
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

  // Downloads -----------------------------------------------------------------------

  function pause(ms) {
    return new Promise(function (resolve) { setTimeout(resolve, ms); });
  }

  // Tries again after each pause; rejects with the last failure. `attempt` makes one try.
  function withRetries(attempt, what) {
    function from(index) {
      return attempt().catch(function (error) {
        if (error && error.final) throw error;
        if (index >= RETRY_PAUSES_MS.length) throw error;
        console.warn("[Page] " + what + ": " + error + "; trying again");
        return pause(RETRY_PAUSES_MS[index]).then(function () { return from(index + 1); });
      });
    }
    return from(0);
  }

  // The file's bytes; `onProgress(fraction)` as they arrive. A size other than the build
  // says means the server holds a newer build than this page: that is not retried.
  function fetchBytes(url, onProgress) {
    var name = url.replace(/\?.*$/, "");
    var expected = BUILD.sizes[name];
    return withRetries(function () {
      return fetch(url + "?v=" + BUILD.version).then(function (response) {
        if (!response.ok) throw new Error("HTTP " + response.status);
        if (!onProgress || !response.body) return response.arrayBuffer();
        var total = Number(response.headers.get("Content-Length")) || expected || 0;
        var reader = response.body.getReader();
        var chunks = [];
        var length = 0;
        function next() {
          return reader.read().then(function (part) {
            if (part.done) return;
            chunks.push(part.value);
            length += part.value.length;
            if (total) onProgress(length / total);
            return next();
          });
        }
        return next().then(function () {
          var bytes = new Uint8Array(length);
          var at = 0;
          chunks.forEach(function (chunk) { bytes.set(chunk, at); at += chunk.length; });
          return bytes.buffer;
        });
      }).then(function (buffer) {
        if (expected !== undefined && buffer.byteLength !== expected) {
          var error = new Error("the server has a newer version of the game");
          error.final = true;
          error.newer = true;
          throw error;
        }
        return buffer;
      });
    }, url);
  }

  function loadScript(src) {
    return withRetries(function () {
      return new Promise(function (resolve, reject) {
        var script = document.createElement("script");
        script.src = src + "?v=" + BUILD.version;
        script.onload = function () { resolve(); };
        script.onerror = function () {
          script.remove();
          reject(new Error("the script did not arrive"));
        };
        document.body.appendChild(script);
      });
    }, src);
  }

  // A data package: its data fetched here (with retries), then its loader script, which
  // takes the data from getPreloadedPackage and writes the files.
  var packages = {};
  var preloaded = {};
  function mountPackage(name, onProgress) {
    if (!packages[name]) {
      packages[name] = fetchBytes(name + ".data", onProgress).then(function (data) {
        keepBytes(name + ".data", data);
        preloaded[name + ".data"] = data;
        return loadScript(name + ".js");
      }).then(function () {
        keepForNextVisit([name + ".js"]);
      }, function (error) {
        delete packages[name];
        delete preloaded[name + ".data"];
        throw error;
      });
    }
    return packages[name];
  }

  // What is missing, said plainly, with a button that tries again.
  var retries = [];
  function failed(what, error, retry) {
    console.error("[Page] " + what + " could not be downloaded: " + error);
    loading.style.display = "";
    progress.parentNode.style.display = "none";
    if (error && error.newer) {
      show("Tallos has been updated. Please reload the page to play the new version.");
      retries = [function () { activateNewVersion(); }];
    } else {
      var cause = navigator.onLine === false ? "There is no connection to the internet."
                                             : "The download did not finish.";
      show(cause + " " + what + " could not be downloaded. Please check the connection " +
           "and try again.");
      retries.push(retry);
    }
    retryButton.style.display = "";
  }
  retryButton.addEventListener("click", function () {
    var pending = retries;
    retries = [];
    retryButton.style.display = "none";
    show("");
    progress.parentNode.style.display = "";
    if (Module.calledRun && timings.firstFrame) loading.style.display = "none";
    pending.forEach(function (retry) { retry(); });
  });

  // The program and its arguments ---------------------------------------------------

  var args = [];
  ["scene", "locale", "seed"].forEach(function (name) {
    if (params.has(name)) args.push("--" + name, params.get(name));
  });
  var width = Math.max(320, Math.round(window.innerWidth || 1280));
  var height = Math.max(240, Math.round(window.innerHeight || 720));
  args.push("--size", width + "x" + height);
  var scriptUrl = params.get("script");
  if (scriptUrl) args.push("--script", "/run/script.txt", "--dump", "/run/dump.json");

  function setProgress(fraction) {
    progress.style.width = Math.round(Math.min(1, Math.max(0, fraction)) * 100) + "%";
  }

  var Module = window.Module = {
    arguments: args,
    canvas: canvas,
    tallosTimerLoop: params.get("timer") === "1",
    preRun: [],
    // The marks of the start, for the figures: the runtime is up, then main() has opened
    // the window (its first log line follows).
    onRuntimeInitialized: function () { mark("runtime"); },
    print: function (text) {
      console.log(text);
      mark("windowOpen");
      log.push(text);
      if (text.indexOf("[SceneManager] Loaded scene Title") >= 0) mark("title");
      if (text.indexOf("[UITitleScreen] The title screen is shown.") >= 0) mark("titleShown");
      if (text.indexOf("[SceneManager] Loaded scene Game") >= 0) mark("game");
    },
    printErr: function (text) {
      console.error(text);
      log.push(text);
    },
    getPreloadedPackage: function (name) {
      var data = preloaded[name] || null;
      delete preloaded[name];
      return data;
    },
    // The program, fetched and compiled beside the boot package (see fetchProgram).
    instantiateWasm: function (imports, done) {
      Promise.all([program || fetchProgram(), keptLaterPart]).then(function (parts) {
        var compiled = parts[0];
        return WebAssembly.instantiate(compiled, imports).then(function (instance) {
          mark("instantiated");
          done(instance, compiled);
        });
      }).catch(function (error) {
        program = null;
        failed("The game", error, function () { Module.instantiateWasm(imports, done); });
      });
      return {};
    },
    // Called by the game whenever the voices' language or the current Tallo changes.
    tallosNeeds: function (language, tallo) {
      needs(language, tallo);
    },
    // The game's loading screen holds a scene until its files are in: the title and the
    // grown-ups' area the main package, the game also the voices of the language in use.
    tallosSceneReady: function (scene) {
      if (scene === "Boot" || scene === "Loading") return true;
      if (!mainReady || !laterPartReady || recordingLoading()) return false;
      takeProfile();
      return scene !== "Game" || voicesReady[voiceLanguage] === true;
    },
    // The program's later part, once something of it is first called; it is normally in
    // by then (the scenes that need it wait for it), else it is fetched there and then.
    loadSplitModule: function (file, imports, index) {
      if (!laterPart) {
        var said = "[Page] the program's later part was needed before it arrived (function " +
                   index + ")";
        console.warn(said);
        log.push(said);
        try {
          laterPart = new WebAssembly.Module(laterBytes || fetchNow("tallos.later.wasm"));
        } catch (error) {
          failed("The game", error, function () { window.location.reload(); });
          throw error;
        }
        laterPartReady = true;
      }
      new WebAssembly.Instance(laterPart, imports);
    },
    tallosFirstFrame: function () {
      mark("firstFrame");
      loading.style.display = "none";
      canvas.focus();
      if (!mainReady) fetchMain();
      fetchLaterPartOrSay();
      registerServiceWorker();
      if (params.get("profile") === "1") setTimeout(exerciseInput, 500);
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

  // Until its video has been fetched, each clip is an empty file, so that the game finds
  // it; the player then streams it from its address instead.
  Module.preRun.push(function () {
    FS.mkdirTree("/assets/video");
    BUILD.videos.forEach(function (name) {
      FS.writeFile("/assets/video/" + name, new Uint8Array(0));
    });
  });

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
    if (params.get("report") !== "1" || !scriptUrl) return;
    var settings = null;
    try {
      settings = JSON.parse(FS.readFile(DATA_DIR + "/settings.json", {encoding: "utf8"}));
    } catch (e) { settings = null; }
    var body = JSON.stringify({exitCode: exitCode, timings: timings, fetched: fetched,
                               dump: dump, settings: settings, screenshot: screenshot,
                               log: log.slice(-400), profile: profile});
    fetch(new URL("/report", new URL(scriptUrl, window.location.href)).href,
          {method: "POST", body: body}).catch(function () {});
  }

  // Voices and videos, as the game needs them -----------------------------------------

  var voiceLanguage = "";
  var voicesReady = {};
  var videoQueue = [];
  var videosAsked = {};
  var videoRunning = false;

  function needs(language, tallo) {
    var code = BUILD.languages.indexOf(language) >= 0 ? language : "en";
    if (code !== voiceLanguage) {
      var change = voiceLanguage !== "";
      voiceLanguage = code;
      fetchVoices(code, change);
    }
    if (code === "en") {
      fetchVideo(tallo);
      fetchVideo(tallo + 1);
    }
  }

  function fetchVoices(code, change) {
    if (voicesReady[code]) return;
    var name = LANGUAGE_NAMES[code] || code;
    if (change) {
      notice.textContent = "Fetching the " + name + " voices\u2026";
      notice.style.display = "";
      log.push("[Page] " + notice.textContent);
    }
    mountPackage("tallos-voice-" + code).then(function () {
      voicesReady[code] = true;
      if (Module._tallos_voices_arrived) Module._tallos_voices_arrived();
      if (code === voiceLanguage) notice.style.display = "none";
      nextVideo();
    }, function (error) {
      if (code === voiceLanguage) notice.style.display = "none";
      failed("The " + name + " voices", error, function () {
        if (code === voiceLanguage) fetchVoices(code, change);
      });
    });
  }

  function videoName(tallo) {
    return "tallo_" + (tallo < 10 ? "0" : "") + tallo + ".webm";
  }

  // One video at a time, after the voices, into the clip's file.
  function fetchVideo(tallo) {
    var name = videoName(tallo);
    if (BUILD.videos.indexOf(name) < 0 || videosAsked[name]) return;
    videosAsked[name] = true;
    videoQueue.push(name);
    nextVideo();
  }

  function nextVideo() {
    if (videoRunning || !videoQueue.length || !voicesReady[voiceLanguage]) return;
    var name = videoQueue.shift();
    var path = "assets/video/" + name;
    videoRunning = true;
    fetchBytes(path).then(function (bytes) {
      FS.writeFile("/" + path, new Uint8Array(bytes));
      keepBytes(path, bytes);
    }, function (error) {
      // Not fatal: the player streams the clip itself when it is needed.
      console.warn("[Page] the video " + name + " could not be fetched ahead: " + error);
      delete videosAsked[name];
    }).then(function () {
      videoRunning = false;
      nextVideo();
    });
  }

  // The service worker --------------------------------------------------------------

  // The large files go into the build's cache from here, so that the worker need not
  // download them a second time.
  function keepBytes(path, bytes) {
    if (!window.caches) return;
    var type = /\.wasm$/.test(path) ? "application/wasm" : /\.webm$/.test(path) ? "video/webm"
                                                                         : "application/octet-stream";
    caches.open("tallos-" + BUILD.version).then(function (cache) {
      return cache.put(new URL(path, window.location.href).pathname,
                       new Response(bytes.slice(0), {headers: {"Content-Type": type}}));
    }).catch(function (error) {
      console.warn("[Page] " + path + " cannot be kept for the next visit: " + error);
    });
  }

  var kept = [];
  function keepForNextVisit(files) {
    kept = kept.concat(files);
    if (!("serviceWorker" in navigator)) return;
    navigator.serviceWorker.ready.then(function (registration) {
      if (registration.active) registration.active.postMessage({keep: files});
    });
  }

  function registerServiceWorker() {
    if (!("serviceWorker" in navigator)) return;
    navigator.serviceWorker.register("tallos-sw.js").then(function () {
      return navigator.serviceWorker.ready;
    }).then(function (registration) {
      // What arrived before the worker took over is kept too.
      if (registration.active && kept.length) registration.active.postMessage({keep: kept});
    }).catch(function (error) {
      console.warn("[Page] the game cannot be kept for offline play: " + error);
    });
  }

  // A newer build waits until this one's pages are gone; asked, it takes over at once.
  function activateNewVersion() {
    if (!("serviceWorker" in navigator)) return window.location.reload();
    navigator.serviceWorker.getRegistration().then(function (registration) {
      if (registration && registration.waiting) {
        navigator.serviceWorker.addEventListener("controllerchange", function () {
          window.location.reload();
        });
        registration.waiting.postMessage({activate: true});
      } else {
        window.location.reload();
      }
    });
  }

  // The start -----------------------------------------------------------------------

  function startProgram() {
    loadScript("tallos.js").catch(function (error) {
      failed("The game", error, startProgram);
    });
  }

  // The two halves of the loading bar: the boot package and the program.
  var halves = [0, 0];
  function halfProgress(index) {
    return function (fraction) {
      halves[index] = fraction;
      setProgress((halves[0] + halves[1]) / 2);
    };
  }

  var program = null;
  function fetchProgram() {
    program = fetchBytes("tallos.wasm", halfProgress(1)).then(function (bytes) {
      mark("programFetched");
      keepBytes("tallos.wasm", bytes);
      return WebAssembly.compile(bytes).then(function (compiled) {
        mark("programCompiled");
        return compiled;
      });
    });
    return program;
  }

  // The program comes in two parts: what the boot and loading scenes run, fetched before
  // the first frame, and the rest (tallos.later.wasm), fetched and compiled beside the main
  // package. A build without the second part has it ready from the start.
  var laterPart = null;
  var laterBytes = null;
  var laterPartReady = !BUILD.laterPart;
  var laterPartArriving = null;
  function fetchLaterPart() {
    if (laterPartReady) return Promise.resolve();
    if (!laterPartArriving) {
      laterPartArriving = fetchBytes("tallos.later.wasm").then(function (bytes) {
        laterBytes = bytes;
        keepBytes("tallos.later.wasm", bytes);
        return WebAssembly.compile(bytes);
      }).then(function (compiled) {
        if (!laterPart) laterPart = compiled;
        laterPartReady = true;
      }, function (error) {
        laterPartArriving = null;
        throw error;
      });
    }
    return laterPartArriving;
  }
  function fetchLaterPartOrSay() {
    fetchLaterPart().catch(function (error) {
      failed("The rest of the game", error, fetchLaterPartOrSay);
    });
  }

  // When an earlier visit kept the later part, it is compiled before the program starts:
  // that costs no download, and a start that needs it early then never waits on a network
  // that may be gone.
  var keptLaterPart = laterPartReady || !window.caches ? Promise.resolve() :
      caches.open("tallos-" + BUILD.version).then(function (cache) {
        return cache.match(new URL("tallos.later.wasm", window.location.href).pathname);
      }).then(function (hit) {
        return hit ? hit.arrayBuffer() : null;
      }).then(function (bytes) {
        if (!bytes || bytes.byteLength !== BUILD.sizes["tallos.later.wasm"]) return null;
        laterBytes = bytes;
        return WebAssembly.compile(bytes).then(function (compiled) {
          if (!laterPart) laterPart = compiled;
          laterPartReady = true;
        });
      }).catch(function () { return null; });

  // The file's bytes at once, for the rare call into the later part before it arrived.
  function fetchNow(path) {
    var request = new XMLHttpRequest();
    request.open("GET", path + "?v=" + BUILD.version, false);
    request.overrideMimeType("text/plain; charset=x-user-defined");
    request.send(null);
    if (request.status !== 200) throw new Error(path + ": HTTP " + request.status);
    var text = request.responseText;
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }

  // For tools/web/split_program.py: which functions ran until the title was let in, from a
  // program built to record them (its __write_profile), posted with the report.
  var profile = null;
  // The loading screen is recorded for as long as a slow download would show it.
  var PROFILE_LOADING_MS = 5000;
  function recordingLoading() {
    return params.get("profile") === "1" &&
           performance.now() < (timings.firstFrame || Infinity) + PROFILE_LOADING_MS;
  }
  // What a child or the browser may do while the loading screen shows, so that its
  // handling is recorded too: the window resized (as when a slow start lays out late), a
  // tap, a touch, a key that does nothing, the focus lost and found again.
  function exerciseInput() {
    var box = canvas.getBoundingClientRect();
    var at = {clientX: box.left + box.width / 2, clientY: box.top + box.height / 2,
              bubbles: true};
    window.dispatchEvent(new Event("resize"));
    ["mousemove", "mousedown", "mouseup"].forEach(function (type) {
      canvas.dispatchEvent(new MouseEvent(type, at));
    });
    if (typeof Touch === "function") {
      var touch = new Touch({identifier: 1, target: canvas, clientX: at.clientX,
                             clientY: at.clientY});
      ["touchstart", "touchend"].forEach(function (type) {
        canvas.dispatchEvent(new TouchEvent(type, {touches: type === "touchstart" ? [touch] : [],
                                                   changedTouches: [touch], bubbles: true}));
      });
    }
    ["keydown", "keyup"].forEach(function (type) {
      window.dispatchEvent(new KeyboardEvent(type, {key: "Shift", code: "ShiftLeft",
                                                    keyCode: 16, bubbles: true}));
    });
    window.dispatchEvent(new FocusEvent("blur"));
    window.dispatchEvent(new FocusEvent("focus"));
  }

  function takeProfile() {
    var write = Module.asm && Module.asm.__write_profile;
    if (profile !== null || !write || params.get("profile") !== "1") return;
    var size = 8 << 20;
    var at = Module._malloc(size);
    var length = write(at, size);
    profile = btoa(String.fromCharCode.apply(null, Array.from(HEAPU8.subarray(at, at + length))));
  }

  var mainReady = false;
  function fetchMain() {
    mountPackage("tallos-main").then(function () {
      mainReady = true;
    }, function (error) { failed("The rest of the game", error, fetchMain); });
  }

  function startBoot() {
    mountPackage("tallos-start", halfProgress(0)).then(function () {
      mark("startMounted");
      startProgram();
    }, function (error) {
      failed("The game", error, startBoot);
    });
  }

  // A scene opened directly may need every file and the voices from its first frame.
  function startDirect() {
    Promise.all([mountPackage("tallos-start", halfProgress(0)), mountPackage("tallos-main"),
                 mountPackage("tallos-voice-" + voiceLanguage), fetchLaterPart()]).then(function () {
      mainReady = true;
      voicesReady[voiceLanguage] = true;
      startProgram();
    }, function (error) { failed("The game", error, startDirect); });
  }

  // The program is given the page's early context whatever it asks for, so a request for
  // other attributes than that context's is said (the early ones must then follow it).
  function checkEarlyContext() {
    var early = window.tallosEarlyContext;
    if (!early) return;
    var getContext = canvas.getContext;
    canvas.getContext = function (type, attributes) {
      var differs = Object.keys(attributes || {}).filter(function (key) {
        return key !== "majorVersion" && key !== "minorVersion" && attributes[key] !== early[key];
      });
      if (differs.length) {
        var said = "[Page] the program asked for a WebGL context unlike the page's early one (" +
                   differs.join(", ") + "); it is given the early one";
        console.warn(said);
        log.push(said);
      }
      return getContext.apply(this, arguments);
    };
  }

  mark("pageScript");
  checkEarlyContext();
  fetchProgram().catch(function () {});  // instantiateWasm says so when it failed
  if (params.has("scene") && ["Boot", "Loading"].indexOf(params.get("scene")) < 0) {
    var code = params.get("locale") || "en";
    voiceLanguage = BUILD.languages.indexOf(code) >= 0 ? code : "en";
    startDirect();
  } else {
    startBoot();
  }
})();
