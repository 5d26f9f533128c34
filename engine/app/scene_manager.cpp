#include "engine/app/scene_manager.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace engine {

namespace {
SceneManager*& CurrentManager() {
  static SceneManager* current = nullptr;
  return current;
}
}  // namespace

SceneManager::SceneManager(World& w) : world(w), previous(CurrentManager()) {
  CurrentManager() = this;
  world.AddFrameEndHook([this] { StepAsync(); });
}

SceneManager::~SceneManager() {
  if (CurrentManager() == this) CurrentManager() = previous;
}

SceneManager* SceneManager::Current() { return CurrentManager(); }

bool SceneManager::LoadBuildList(const std::string& assetPath) {
  auto text = Resources::TryLoadText(assetPath);
  if (!text) {
    Log::Error("[SceneManager] Missing build list: " + assetPath);
    return false;
  }
  auto file = nlohmann::json::parse(*text, nullptr, false);
  if (file.is_discarded() || !file.contains("scenes") || !file["scenes"].is_array()) {
    Log::Error("[SceneManager] " + assetPath + ": needs a \"scenes\" list of {name, path}");
    return false;
  }
  buildList.clear();
  for (const auto& entry : file["scenes"]) {
    if (!entry.is_object() || !entry.contains("name") || !entry.contains("path") ||
        !entry["name"].is_string() || !entry["path"].is_string()) {
      Log::Error("[SceneManager] " + assetPath + ": scene entry " +
                 std::to_string(buildList.size()) + " needs a \"name\" and a \"path\"");
      continue;
    }
    buildList.push_back({entry["name"].get<std::string>(), entry["path"].get<std::string>()});
  }
  return true;
}

int SceneManager::BuildIndexOf(const std::string& name) const {
  for (size_t i = 0; i < buildList.size(); ++i) {
    if (buildList[i].name == name) return static_cast<int>(i);
  }
  return -1;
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
  pendingLoad = buildIndex;
  if (!alreadyQueued) {
    world.RunAtEndOfFrame([this] {
      if (!pendingLoad) return;
      const int index = *pendingLoad;
      pendingLoad.reset();
      Activate(index);
    });
  }
  return true;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
  const int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error("[SceneManager] LoadScene: unknown scene '" + name + "'");
    return false;
  }
  Activate(index);
  return true;
}

void SceneManager::Activate(int buildIndex) {
  const BuildScene& scene = buildList[buildIndex];
  world.UnloadAllScenes();
  const int handle = world.CreateScene(scene.name, scene.path, buildIndex);
  world.SetActiveScene(handle);
  activeName = scene.name;
  SceneIO::LoadScene(world, scene.path);
  Log::Info("[SceneManager] Loaded scene " + scene.name);
  SceneLoaded.Raise(scene.name);
}

std::shared_ptr<AsyncSceneLoad> SceneManager::LoadSceneAsync(const std::string& name) {
  auto load = std::make_shared<AsyncSceneLoad>();
  load->name = name;
  load->buildIndex = BuildIndexOf(name);
  if (load->buildIndex < 0) {
    Log::Error("[SceneManager] LoadSceneAsync: unknown scene '" + name + "'");
    load->done = true;
    return load;
  }
  asyncLoads.push_back(load);
  return load;
}

void SceneManager::StepAsync() {
  // Stage 0: read the file (progress 0.9 once it is ready to activate). Stage 1:
  // wait for activation to be allowed, then replace the scenes at the end of the frame.
  std::vector<std::shared_ptr<AsyncSceneLoad>> active = asyncLoads;
  for (auto& load : active) {
    if (load->stage == 0) {
      Resources::TryLoadText(buildList[load->buildIndex].path);  // warms the file cache
      load->progress = 0.9f;
      load->stage = 1;
    } else if (load->stage == 1 && load->allowSceneActivation) {
      load->stage = 2;
      world.RunAtEndOfFrame([this, load] {
        Activate(load->buildIndex);
        load->progress = 1.0f;
        load->done = true;
        load->Completed.Raise();
      });
    }
  }
  std::erase_if(asyncLoads, [](const auto& l) { return l->stage == 2; });
}

}  // namespace engine
