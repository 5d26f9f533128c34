/*
 * Turns a scene name or build index into a replacement of everything the world has loaded.
 * LoadScene leaves its request in one pending slot, while LoadSceneAsync adds to a list that
 * StepAsync advances at each frame end. Both hand the actual load to an end-of-frame callback,
 * which goes through ActivateOrFallBack and then Activate; LoadSceneNow takes the same path at
 * once. Names are looked up in the build list, so it must be filled before a scene is asked for.
 */
#include "engine/app/scene_manager.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_io.h"

namespace engine {

namespace {
// A static inside the function is built on first use, so the check can be set before a manager
// exists.
std::function<bool(const std::string&)>& ReadyCheck() {
  static std::function<bool(const std::string&)> check;
  return check;
}
}  // namespace

SceneManager::SceneManager(World& w) : world(w) {
  frameEndHook = world.AddHook(World::HookStage::FrameEnd, [this] { StepAsync(); });
}

SceneManager::~SceneManager() {
  alive->alive = false;  // loads queued for the end of this frame are dropped
}

bool SceneManager::LoadBuildList(const std::string& assetPath) {
  std::string why;
  auto text = Resources::TryLoadText(assetPath, &why);
  if (!text) {
    Log::Error("[SceneManager] LoadBuildList: cannot read " + assetPath + ". Detail=" + why);
    return false;
  }
  std::optional<nlohmann::json> file = ParseJson(*text, &why);
  if (!file || !file->is_object() || !file->contains("scenes") || !(*file)["scenes"].is_array()) {
    Log::Error("[SceneManager] " + assetPath + ": needs a \"scenes\" list of {name, path}" +
               (why.empty() ? std::string() : ". Detail=" + why));
    return false;
  }
  // Reached only once the file has proved usable: a failed read above leaves the earlier list and
  // fallback as they were.
  buildList.clear();
  for (const auto& entry : (*file)["scenes"]) {
    if (!entry.is_object() || !entry.contains("name") || !entry.contains("path") ||
        !entry["name"].is_string() || !entry["path"].is_string()) {
      Log::Error("[SceneManager] " + assetPath + ": scene entry " +
                 std::to_string(buildList.size()) + " needs a \"name\" and a \"path\"");
      // A skipped entry takes no index: if the second of three is bad, the third gets build index
      // 1.
      continue;
    }
    buildList.push_back({entry["name"].get<std::string>(), entry["path"].get<std::string>()});
  }
  fallback.clear();
  // Must follow the filling of the list, as the name is checked against the new entries.
  if (auto it = file->find("fallback"); it != file->end()) {
    if (it->is_string() && BuildIndexOf(it->get<std::string>()) >= 0) {
      fallback = it->get<std::string>();
    } else {
      Log::Error("[SceneManager] " + assetPath +
                 ": \"fallback\" must name a scene of the list; the first scene is used");
    }
  }
  return true;
}

int SceneManager::BuildIndexOf(const std::string& name) const {
  for (size_t i = 0; i < buildList.size(); ++i) {
    // With duplicate names the first entry wins; a later one can be loaded only by its index.
    if (buildList[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

std::string SceneManager::FallbackScene() const {
  if (!fallback.empty()) return fallback;
  return buildList.empty() ? std::string() : buildList.front().name;
}

bool SceneManager::LoadScene(const std::string& name) {
  const int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error("[SceneManager] LoadScene: unknown scene '" + name + "'");
    return false;
  }
  return LoadScene(index);
}

bool SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList.size())) {
    Log::Error("[SceneManager] LoadScene: no scene at build index " + std::to_string(buildIndex));
    return false;
  }
  // Several requests in one frame: the last one wins, as it would replace the others.
  const bool alreadyQueued = pendingLoad.has_value();
  pendingLoad = Pending{buildList[static_cast<size_t>(buildIndex)], buildIndex};
  // Only the first request queues a callback, which reads the slot when it runs: asking for A then
  // B in one frame loads B, once.
  if (!alreadyQueued) {
    world.RunAtEndOfFrame([this, token = alive] {
      if (!IsAlive(token) || !pendingLoad) return;
      Pending load = std::move(*pendingLoad);
      // Emptied before activation, so that a LoadScene call made by a SceneLoaded handler queues a
      // callback of its own instead of being lost.
      pendingLoad.reset();
      ActivateOrFallBack(std::move(load.scene), load.buildIndex);
    });
  }
  // True means queued, not loaded; a later failure shows in FailedLoads.
  return true;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
  const int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error("[SceneManager] LoadScene: unknown scene '" + name + "'");
    return false;
  }
  return ActivateOrFallBack(buildList[static_cast<size_t>(index)], index);
}

// Takes the scene by value because SceneLoaded handlers may change the build list. The old scenes
// are unloaded before the new file is read, so a failure cannot return to them.
bool SceneManager::Activate(BuildScene scene, int buildIndex) {
  world.UnloadAllScenes();
  const int handle = world.CreateScene(scene.name, scene.path, buildIndex);
  world.SetActiveScene(handle);
  const LoadResult result = SceneIO::LoadScene(world, scene.path);
  if (result.failed) {
    ++failedLoads;
    activeName.clear();
    lastError = "the scene " + scene.name + " (" + scene.path + ") failed to load";
    Log::Error("[SceneManager] LoadScene: the scene " + scene.name +
               " failed to load. Detail=" + scene.path);
    return false;
  }
  activeName = scene.name;
  Log::Info("[SceneManager] Loaded scene " + scene.name);
  SceneLoaded.Raise(scene.name);
  return true;
}

bool SceneManager::ActivateOrFallBack(BuildScene scene, int buildIndex) {
  // A scene that failed before is not tried again: the game stays where it is, rather
  // than going round the fallback and back (a loading screen asking for a broken title
  // screen forever) and reporting the same file at every turn.
  if (failedPaths.contains(scene.path)) return false;
  const std::string failedName = scene.name;
  const std::string failedPath = scene.path;
  if (Activate(std::move(scene), buildIndex)) return true;
  // Keyed by path, so another name for the same file is refused too.
  failedPaths.insert(failedPath);
  const int index = BuildIndexOf(FallbackScene());
  if (index < 0 || buildList[static_cast<size_t>(index)].name == failedName) {
    Log::Error("[SceneManager] LoadScene: no other scene to fall back on; the world stays empty");
    return false;
  }
  Log::Warning("[SceneManager] LoadScene: loading the fallback scene " +
               buildList[static_cast<size_t>(index)].name + " instead of " + failedName);
  // Calls Activate directly, so a broken fallback cannot recurse; both failures are then counted.
  // The result stays false even when the fallback loads, as it speaks for the scene asked for.
  Activate(buildList[static_cast<size_t>(index)], index);
  return false;
}

void SceneManager::SetReadyCheck(std::function<bool(const std::string& scene)> check) {
  ReadyCheck() = std::move(check);
}

std::shared_ptr<AsyncSceneLoad> SceneManager::LoadSceneAsync(const std::string& name) {
  auto load = std::make_shared<AsyncSceneLoad>();
  load->buildIndex = BuildIndexOf(name);
  if (load->buildIndex < 0) {
    Log::Error("[SceneManager] LoadSceneAsync: unknown scene '" + name + "'");
    load->scene.name = name;
    // Already done on return, and Completed is not raised, so callers should test IsDone before
    // waiting for the event.
    load->done = true;
    load->failed = true;
    return load;
  }
  load->scene = buildList[static_cast<size_t>(load->buildIndex)];
  asyncLoads.push_back(load);
  return load;
}

void SceneManager::StepAsync() {
  // Stage 0: read the file (progress 0.9 once it is ready to activate). Stage 1:
  // wait for activation to be allowed, then replace the scenes at the end of the frame.
  std::vector<std::shared_ptr<AsyncSceneLoad>> active = asyncLoads;
  // Walks a copy, since the ready check is outside code that might start another load and so grow
  // the list.
  for (auto& load : active) {
    if (load->stage == 0) {
      if (ReadyCheck() && !ReadyCheck()(load->scene.name)) continue;
      // The result is ignored: a missing file still reaches 0.9 and fails on activation.
      Resources::TryLoadText(load->scene.path);  // warms the file cache
      load->progress = 0.9f;
      load->stage = 1;
    } else if (load->stage == 1 && load->allowSceneActivation) {
      // Set before queuing so the load is not queued twice. The callback holds its own pointer,
      // which keeps the load alive once it leaves the list below.
      load->stage = 2;
      world.RunAtEndOfFrame([this, load, token = alive] {
        if (!IsAlive(token)) return;
        // The outcome is stored before Completed is raised, so handlers see final values.
        load->failed = !ActivateOrFallBack(load->scene, load->buildIndex);
        load->progress = 1.0f;
        load->done = true;
        load->Completed.Raise();
      });
    }
  }
  std::erase_if(asyncLoads, [](const auto& l) { return l->stage == 2; });
}

}  // namespace engine
