/*
 * Moves a folder between Emscripten's in-memory file system and localStorage through two
 * JavaScript functions that answer 0 or -1, which the C++ methods turn into a bool and a log line.
 * A byte goes out as one character of code 0 to 255 and is masked back on the way in. Restore has
 * to run before the first Save: Save deletes each prefixed item that has no file in the folder, so
 * saving a folder not yet restored would wipe what was stored.
 */
#include "platform/web/web_storage.h"

#include <emscripten.h>

#include "engine/log.h"

namespace {

// The page-side halves, in JavaScript (kept as written: they are not C++).
// clang-format off
// Returns 0, or -1 when localStorage cannot be used.
EM_JS(int, RestoreFolder, (const char* folder), {
  var root = UTF8ToString(folder);
  try {
    FS.mkdirTree(root);
    var prefix = "tallos:";
    for (var i = 0; i < localStorage.length; ++i) {
      var key = localStorage.key(i);
      // localStorage is shared by the pages of one origin, so items without the prefix are left
      // alone.
      if (!key || key.indexOf(prefix) != 0) continue;
      var path = root + "/" + key.substring(prefix.length);
      var text = localStorage.getItem(key) || "";
      var bytes = new Uint8Array(text.length);
      for (var j = 0; j < text.length; ++j) bytes[j] = text.charCodeAt(j) & 255;
      // writeFile needs the parent folder to exist: for "tallos:a/b.txt" under "/data", "/data/a"
      // is made first.
      FS.mkdirTree(path.substring(0, path.lastIndexOf("/")));
      FS.writeFile(path, bytes);
    }
    return 0;
  } catch (e) {
    console.error("[WebStorage] Restore: " + e);
    return -1;
  }
});

// Returns 0, or -1 when the storage refused (full, or turned off).
EM_JS(int, SaveFolder, (const char* folder), {
  var root = UTF8ToString(folder);
  var prefix = "tallos:";
  var files = {};
  function walk(dir, rel) {
    var names;
    // A folder that cannot be listed adds no files, so its stored items count as stale below.
    try {
      names = FS.readdir(dir);
    } catch (e) {
      return;
    }
    for (var i = 0; i < names.length; ++i) {
      var name = names[i];
      if (name == "." || name == "..") continue;
      var path = dir + "/" + name;
      var stat = FS.stat(path);
      if (FS.isDir(stat.mode)) {
        walk(path, rel + name + "/");
      } else if (FS.isFile(stat.mode)) {
        var bytes = FS.readFile(path);
        var parts = [];
        // apply passes each byte as an argument and engines limit how many a call may have, hence
        // the pieces: 20000 bytes become 8192, 8192 and 3616.
        for (var j = 0; j < bytes.length; j += 8192) {
          parts.push(String.fromCharCode.apply(null, bytes.subarray(j, j + 8192)));
        }
        files[rel + name] = parts.join("");
      }
    }
  }
  walk(root, "");
  try {
    // The keys are collected first because removing an item during the indexed loop would shift
    // the others and skip some.
    var stale = [];
    for (var i = 0; i < localStorage.length; ++i) {
      var key = localStorage.key(i);
      if (key && key.indexOf(prefix) == 0 && !(key.substring(prefix.length) in files)) {
        stale.push(key);
      }
    }
    // Stale items go before the writes, so the room they held is free for the new contents.
    for (var k = 0; k < stale.length; ++k) localStorage.removeItem(stale[k]);
    for (var name in files) {
      // Unchanged files are not written again. setItem throws when the storage is full; the items
      // written before that stay.
      if (localStorage.getItem(prefix + name) != files[name]) {
        localStorage.setItem(prefix + name, files[name]);
      }
    }
    return 0;
  } catch (e) {
    console.error("[WebStorage] Save: " + e);
    return -1;
  }
});

// clang-format on

}  // namespace

namespace platform {

bool WebStorage::Restore() {
  if (RestoreFolder(dataDir.c_str()) == 0) return true;
  engine::Log::Error(
      "[WebStorage] Restore: the browser's storage cannot be read; the settings start "
      "empty. Detail=localStorage");
  return false;
}

bool WebStorage::Save() {
  if (SaveFolder(dataDir.c_str()) == 0) {
    if (saveFailing) engine::Log::Info("[WebStorage] Save: storing works again");
    saveFailing = false;
    return true;
  }
  // The flag limits the log to the first failure in a row; the next success clears it and reports
  // the recovery.
  if (!saveFailing) {
    engine::Log::Error(
        "[WebStorage] Save: the browser's storage refused the data folder; it lasts only "
        "while the page is open. Detail=localStorage");
  }
  saveFailing = true;
  return false;
}

}  // namespace platform
