// Keeps the game for the next visit: the page and the scripts when the worker is
// installed (the page puts the program and the packages' data it fetched in the same
// cache), then whatever the child has used (voices, videos) as it arrives.
// Each build has a cache of its own, named by its version: a new build's worker fills its
// cache whole and, once no page of the old build is open, deletes the old one, so a page
// never mixes two builds. tools/web-build writes the version and the file list.
"use strict";
var VERSION = "@VERSION@";
var CORE = ["./"].concat(/*@CORE@*/ []);
var CACHE = "tallos-" + VERSION;

// The page asks for itself, its manifest and its icons by their plain address, and for
// every other file with the build's version, which the browser keeps as it is: asked the
// same way here, each comes from the browser's own copy when it has one (the page's
// files, checked as current) instead of a second download. Kept by path alone.
function requestFor(path) {
  if (/^(\.\/|index\.html|tallos-page\.js|manifest\.webmanifest|icons\/.*)$/.test(path)) {
    return new Request(path, {cache: "no-cache"});
  }
  return new Request(path + "?v=" + VERSION);
}

function keep(cache, path) {
  return fetch(requestFor(path)).then(function (response) {
    if (response.status !== 200) throw new Error(path + ": HTTP " + response.status);
    return cache.put(new URL(path, self.registration.scope).pathname, response);
  });
}

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(CORE.map(function (path) { return keep(cache, path); }));
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf("tallos-") === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The cached copy, or the network's, kept when whole.
function answer(request) {
  return caches.open(CACHE).then(function (cache) {
    return cache.match(request, {ignoreSearch: true}).then(function (hit) {
      if (hit) return hit;
      return fetch(request).then(function (response) {
        if (response.status === 200 && !request.headers.has("Range")) {
          cache.put(new URL(request.url).pathname, response.clone());
        }
        return response;
      });
    });
  });
}

self.addEventListener("fetch", function (event) {
  var url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(answer(event.request));
});

// The page names what it fetched before this worker took over; a newer build's worker is
// told to take over at once when the page asks for it.
self.addEventListener("message", function (event) {
  var data = event.data || {};
  if (data.activate) self.skipWaiting();
  if (!Array.isArray(data.keep)) return;
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(data.keep.map(function (path) {
      var url = new URL(path, self.registration.scope).pathname;
      return cache.match(url).then(function (hit) {
        return hit ? null : keep(cache, path).catch(function () { return null; });
      });
    }));
  }));
});
