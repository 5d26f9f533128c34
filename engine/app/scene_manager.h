#pragma once
// The build list of scenes (assets/scenes/build.json) and loading by name or index.
// A load replaces every loaded scene except the objects marked to survive loads; it
// happens at the end of the frame in which it was asked for. A background load reports
// progress from 0 to 1; while activation is held back, progress stops at 0.9.
//
// A scene whose file cannot be read or is not a scene fails to load: one error line, the
// failure is counted (FailedLoads, LastError: a headless run then exits non-zero), and
// the fallback scene is loaded in its place. The fallback is the build list's
// "fallback" entry, else its first scene; when the failed scene is the fallback itself,
// or the fallback fails too, the world is left empty.
//
// A request copies the scene's name and path when it is made, so changing the build
// list while a load is pending or in the background cannot redirect or break it.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/alive.h"
#include "engine/event.h"
#include "engine/world.h"

namespace engine {

struct BuildScene {
  std::string name;
  std::string path;
};

class AsyncSceneLoad {
 public:
  float Progress() const { return progress; }
  bool IsDone() const { return done; }
  // Done, but the scene failed to load (the fallback may be running instead).
  bool Failed() const { return failed; }
  bool allowSceneActivation = true;
  // Raised once, on the frame the load ended (the scene, or its fallback, activated).
  Event<> Completed;

 private:
  friend class SceneManager;
  BuildScene scene;
  int buildIndex = -1;
  float progress = 0.0f;
  bool done = false;
  bool failed = false;
  int stage = 0;
};

class SceneManager {
 public:
  explicit SceneManager(World& world);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // Reads the build list; false (with an error line) when it is missing or broken.
  bool LoadBuildList(const std::string& assetPath = "scenes/build.json");
  void SetBuildList(std::vector<BuildScene> scenes) { buildList = std::move(scenes); }
  const std::vector<BuildScene>& BuildList() const { return buildList; }
  int BuildIndexOf(const std::string& name) const;
  // The scene loaded in place of one that fails ("" to use the first of the build list).
  void SetFallbackScene(std::string name) { fallback = std::move(name); }
  std::string FallbackScene() const;

  // False (with an error line naming the scene) when the name or index is unknown.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  // Loads now, replacing the loaded scenes (used at start-up and by tests). False when
  // the name is unknown or the scene failed to load (its fallback is then loaded).
  bool LoadSceneNow(const std::string& name);
  std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& name);
  // Whether a scene's files have arrived, for builds that fetch some of them after the
  // start (a browser): a background load holds at its reading stage, its progress at 0,
  // until the check says yes for its scene. Empty (the default): every scene is here.
  // Shared by every manager.
  static void SetReadyCheck(std::function<bool(const std::string& scene)> check);

  // The scene that was loaded last ("" before any, and after a failed load).
  const std::string& ActiveSceneName() const { return activeName; }
  // How many loads failed since start, and what the last failure was ("" while none).
  int FailedLoads() const { return failedLoads; }
  const std::string& LastError() const { return lastError; }
  // Raised after a scene has been loaded, with its name.
  Event<const std::string&> SceneLoaded;

 private:
  bool Activate(BuildScene scene, int buildIndex);
  bool ActivateOrFallBack(BuildScene scene, int buildIndex);
  void StepAsync();

  World& world;
  std::vector<BuildScene> buildList;
  std::string fallback;
  std::string activeName;
  struct Pending {
    BuildScene scene;
    int buildIndex;
  };
  std::optional<Pending> pendingLoad;
  std::vector<std::shared_ptr<AsyncSceneLoad>> asyncLoads;
  int failedLoads = 0;
  std::string lastError;
  // Scene files that failed in this run: reported then, and not read again.
  std::set<std::string> failedPaths;
  AliveToken alive = std::make_shared<Alive>();
  World::HookHandle frameEndHook;
};

}  // namespace engine
