#pragma once
// Scenes and prefabs as data files.
//
// A scene file:  { "objects": [ OBJECT, ... ] }
// A prefab file: { "root": OBJECT }
// OBJECT:
//   { "name": "Tallo", "id": "optional-id", "active": true, "tag": "Player", "layer": 0,
//     "position": [0, 0, 0], "rotation": [0, 180, 0], "scale": [1, 1, 1] (or a number),
//     "components": [ { "type": "TalloCube", "enabled": true, "field": value, ... } ],
//     "children": [ OBJECT, ... ] }
// or an instance of a prefab, whose own keys override the prefab's root:
//   { "prefab": "prefabs/cube.json", "name": "Cube 1", "position": [1, 0, 0],
//     "components": [ ... added ... ],
//     "overrides": { "Child/Path": { "active": false, "TalloCube": { "field": value } } } }
//
// References inside fields are object paths, resolved first inside the prefab
// instance that declares them, then from the scene's roots; "#id" names an object by
// its "id"; "." is the instance's own root.
// A file with errors loads everything else and writes one error line per error,
// naming the file, the object and the field. Values nest at most MAX_JSON_DEPTH levels
// (resources.h) and objects at most 32 levels; a file that cannot be read or parsed
// loads nothing and is reported as failed.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {

class World;

struct LoadResult {
  std::vector<GameObject*> roots;
  int errors = 0;
  // The file could not be read or is not a scene at all: nothing of it was loaded.
  bool failed = false;
};

class SceneIO {
 public:
  // Loads the scene file's objects into the world's active scene.
  static LoadResult LoadScene(World& world, const std::string& assetPath);
  static LoadResult LoadSceneJson(World& world, const nlohmann::json& file,
                                  const std::string& label);
  // The same from a scene file's text; `label` names it in the error lines.
  static LoadResult LoadSceneText(World& world, const std::string& text, const std::string& label);
  // A new instance of the prefab under `parent` (nullptr: a root). Null when the
  // prefab cannot be read.
  static GameObject* Instantiate(World& world, const std::string& prefabPath,
                                 Transform* parent = nullptr);
  // A deep copy of a live object under `parent`; references inside the copied
  // subtree point to the copies, references outside keep their targets.
  static GameObject* Clone(World& world, GameObject& source, Transform* parent = nullptr);
  // The prefab file's parsed contents (cached), or null. A file that cannot be read or
  // parsed is reported once and not read again (ClearPrefabCache forgets that too).
  static const nlohmann::json* PrefabJson(const std::string& prefabPath);
  static void ClearPrefabCache();

  // The inspector's view of one object and of the whole world.
  static nlohmann::json DumpObject(GameObject& object);
  static nlohmann::json DumpWorld(World& world);
};

}  // namespace engine
