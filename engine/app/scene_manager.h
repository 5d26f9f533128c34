#pragma once
// The build list of scenes (assets/scenes/build.json) and loading by name or index.
// A load replaces every loaded scene except the objects marked to survive loads; it
// happens at the end of the frame in which it was asked for. A background load reports
// progress from 0 to 1; while activation is held back, progress stops at 0.9.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"

namespace engine {

class World;

struct BuildScene {
  std::string name;
  std::string path;
};

class AsyncSceneLoad {
 public:
  float Progress() const { return progress; }
  bool IsDone() const { return done; }
  bool allowSceneActivation = true;
  // Raised once, on the frame the scene has been activated.
  Event<> Completed;

 private:
  friend class SceneManager;
  std::string name;
  int buildIndex = -1;
  float progress = 0.0f;
  bool done = false;
  int stage = 0;
};

class SceneManager {
 public:
  explicit SceneManager(World& world);
  ~SceneManager();

  static SceneManager* Current();

  // Reads the build list; false (with an error line) when it is missing or broken.
  bool LoadBuildList(const std::string& assetPath = "scenes/build.json");
  void SetBuildList(std::vector<BuildScene> scenes) { buildList = std::move(scenes); }
  const std::vector<BuildScene>& BuildList() const { return buildList; }
  int BuildIndexOf(const std::string& name) const;

  // False (with an error line naming the scene) when the name or index is unknown.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  // Loads now, replacing the loaded scenes (used at start-up and by tests).
  bool LoadSceneNow(const std::string& name);
  std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& name);

  // The scene that was loaded last ("" before any).
  const std::string& ActiveSceneName() const { return activeName; }
  // Raised after a scene has been loaded, with its name.
  Event<const std::string&> SceneLoaded;

 private:
  void Activate(int buildIndex);
  void StepAsync();

  World& world;
  std::vector<BuildScene> buildList;
  std::string activeName;
  std::optional<int> pendingLoad;
  std::vector<std::shared_ptr<AsyncSceneLoad>> asyncLoads;
  SceneManager* previous = nullptr;
};

}  // namespace engine
