/*
 * Turns JSON scene and prefab text into objects of a World, and turns live objects back into JSON
 * for clones and dumps. Loading has two passes: Loader::Build expands prefabs, creates objects and
 * attaches components while queueing their JSON, then ReadAllFields hands each queued piece to its
 * component, so a reference may name an object that stands later in the file. A clone takes the
 * same route: ObjectJson describes the source, Build makes the copy, and MapClone pairs the two
 * before the fields are read. Parsed prefabs and the lists of unusable files are function statics
 * shared by all loads until ClearPrefabCache empties them.
 */
#include "engine/scene_io.h"

#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"

namespace engine {

using nlohmann::json;

namespace {

// Counts expansions inside expansions, starting at 0, so depths 0 to 15 are expanded and depth 16
// is refused. This is what ends the recursion when a prefab's own contents name the same prefab
// again.
constexpr int MAX_PREFAB_DEPTH = 16;
// Objects nest at most this many levels below a root of the file (prefab contents
// included); deeper ones are left out with one error line for the file.
constexpr int MAX_OBJECT_DEPTH = 32;

// Used in two places: Build reports keys that are not in this set, and ApplyOverrides takes a key
// in it as a member of the object and any other key as a component type. A new object key has to
// be added here to work in both.
const std::set<std::string> OBJECT_KEYS = {"name",       "id",       "active",   "tag",
                                           "layer",      "position", "rotation", "scale",
                                           "components", "children", "prefab",   "overrides"};
// AddComponent handles these itself, but they stay in the JSON that is queued for the component,
// so ReadAllFields names them to UnusedKeys to keep them from being reported as unknown fields.
const std::set<std::string> COMPONENT_RESERVED = {"type", "enabled"};

// The text member `key` of a node, or `fallback` when the node is no object or the member
// is missing or of another kind (json::value would throw for another kind).
std::string TextMember(const json& node, const char* key, const std::string& fallback = {}) {
  if (!node.is_object()) return fallback;
  auto it = node.find(key);
  return it != node.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Keyed by asset path. PrefabJson hands out pointers into this map; std::map keeps its elements in
// place when others are added, so those pointers hold until ClearPrefabCache.
std::map<std::string, json, std::less<>>& PrefabCache() {
  static std::map<std::string, json, std::less<>> cache;
  return cache;
}

// Prefab files that could not be used: reported once, never read again. A scene that
// places a broken prefab two hundred times says so once.
std::set<std::string, std::less<>>& FailedPrefabs() {
  static std::set<std::string, std::less<>> failed;
  return failed;
}

// Asset files found missing by a scene's references: the first reference says so, the
// others (twenty Tallos sharing one clip) do not repeat it.
std::set<std::string, std::less<>>& MissingAssets() {
  static std::set<std::string, std::less<>> missing;
  return missing;
}

// A component waiting for its fields: they are read once every object of the file
// exists, so references can point forwards.
struct PendingFields {
  // Not owned: the GameObject holds the component, which must still exist when ReadAllFields runs.
  Component* component;
  json fields;
  GameObject* scope;  // root of the prefab instance that declared the fields
  std::string objectPath;
  std::string type;
};

// Serves one load. Build fills `ids` and `pending`, and ReadAllFields empties `pending`; a caller
// that needs `cloneMap` must fill it between the two. As a FieldContext it answers for the
// component being read, whose scope, path and type are in the current* members.
class Loader : public FieldContext {
 public:
  Loader(World& into, std::string sceneLabel) : world(into), label(std::move(sceneLabel)) {}

  // Builds the object that `node` describes. The node is consumed: its parts are moved
  // into the objects and fields, so each part of the file is handled once.
  GameObject* Build(json& node, Transform* parent, GameObject* scope, int depth, int level = 0) {
    if (!node.is_object()) {
      Report(parent ? parent->Path() : "", "", "", "an object entry is not a JSON object");
      return nullptr;
    }
    // A root has level 0, so levels 0 to 31 are built and an object at level 32 is left out with
    // all that is below it. Later ones are dropped without another line or error count.
    if (level >= MAX_OBJECT_DEPTH) {
      if (!depthReported) {
        depthReported = true;
        Report(parent ? parent->Path() : "", "", "children",
               "objects nest deeper than " + std::to_string(MAX_OBJECT_DEPTH) +
                   " levels; the deeper ones are left out");
      }
      return nullptr;
    }
    // Paths in component fields are looked up under the scope first. An object that is a prefab
    // instance, or that was given no scope, becomes its own scope and passes it to its children.
    // Prefabs nested in a prefab were already expanded in place by ExpandPrefab, so their objects
    // share the scope of the outer instance.
    GameObject* instanceScope = scope;
    if (node.contains("prefab")) {
      if (!ExpandPrefab(node, depth)) {
        // The node still has its own keys here, because ExpandPrefab moves parts out of it only
        // after its last check that can fail. The path is kept so that references into the lost
        // object are not logged one by one.
        const std::string lost = node.value("name", std::string("GameObject"));
        failedInstances.push_back(parent ? parent->Path() + "/" + lost : lost);
        return nullptr;
      }
      instanceScope = nullptr;  // set to the new object below
    }
    std::string name = "GameObject";
    if (auto it = node.find("name"); it != node.end() && it->is_string())
      name = it->get<std::string>();
    GameObject* go = world.CreateObject(name, parent);
    if (!instanceScope) instanceScope = go;
    const std::string path = go->GetTransform().Path();
    // A prefab node has been replaced by its expanded root by now, so these are the merged keys.
    // An unknown key is counted as an error, but the object is still built.
    for (auto it = node.begin(); it != node.end(); ++it) {
      if (!OBJECT_KEYS.count(it.key())) Report(path, "", it.key(), "unknown key");
    }
    // When an id occurs twice, as with two instances of a prefab that has ids inside, "#id" leads
    // to the object built last.
    if (node.contains("id")) {
      if (node["id"].is_string()) {
        ids[node["id"].get<std::string>()] = go;
      } else {
        Report(path, "", "id", "must be a text");
      }
    }
    ReadTransform(node, *go, path);
    if (auto it = node.find("components"); it != node.end()) {
      if (!it->is_array()) {
        Report(path, "", "components", "must be a list");
      } else {
        for (json& c : *it) AddComponent(c, *go, path, instanceScope);
      }
    }
    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) {
        Report(path, "", "children", "must be a list");
      } else {
        // `depth` is passed on unchanged while `level` grows. Prefab children that an instance
        // adds are expanded here, so a cycle that runs through such children is ended by
        // MAX_OBJECT_DEPTH and not by the prefab limit.
        for (json& child : *it) Build(child, &go->GetTransform(), instanceScope, depth, level + 1);
      }
    }
    // Activity last, so children are created under an inactive parent.
    if (auto it = node.find("active"); it != node.end()) {
      if (it->is_boolean()) {
        go->SetActive(it->get<bool>());
      } else {
        Report(path, "", "active", "must be true or false");
      }
    }
    return go;
  }

  // Second pass: call it once all objects are built. The current* members are set before Fields
  // runs, because Fields calls back into ResolveObject and ReportError through the FieldIO.
  void ReadAllFields() {
    for (PendingFields& p : pending) {
      currentScope = p.scope;
      currentObject = p.objectPath;
      currentType = p.type;
      FieldIO io(FieldIO::Mode::Read, p.fields, this);
      p.component->Fields(io);
      for (const std::string& key : io.UnusedKeys(COMPONENT_RESERVED)) {
        Report(p.objectPath, p.type, key, "unknown field");
      }
    }
    pending.clear();
  }

  // Can be higher than the number of lines logged: an instance of a prefab already known to be
  // broken, or a reference into a lost one, is counted without a line.
  int Errors() const { return errors; }

  // FieldContext
  bool AssetExists(const std::string& path) override {
    // True here means there is nothing more to say, not that the file exists. The path stays in
    // the set until ClearPrefabCache, even if the file appears in the meantime.
    if (MissingAssets().contains(path)) return true;  // reported already
    if (Resources::Exists(path)) return true;
    MissingAssets().emplace(path);
    return false;
  }
  // Forms of a reference: empty is null, "#door" is an id from the file, "@42" an instance id as
  // written for clones, "." the scope itself, and the rest is a path.
  GameObject* ResolveObject(const std::string& reference) override {
    if (reference.empty()) return nullptr;
    if (reference[0] == '#') {
      auto it = ids.find(reference.substr(1));
      return it == ids.end() ? nullptr : it->second;
    }
    if (reference[0] == '@') return ByInstanceId(reference.substr(1));
    if (reference == ".") return currentScope;
    std::string path = reference;
    // "./Lid" and "Lid" are treated alike: both are searched under the scope first, then in the
    // whole world. The lone "." must be handled before this point.
    if (path.rfind("./", 0) == 0) path = path.substr(2);
    if (currentScope) {
      if (Transform* t = currentScope->GetTransform().Find(path)) return &t->GetGameObject();
    }
    GameObject* found = world.Find(path);
    // Remembered for ReportError, which clears it again as it tests it, so one miss silences one
    // report.
    if (!found) missInFailedPrefab = InFailedPrefab(path);
    return found;
  }
  // Null becomes an empty text, which ResolveObject reads back as null.
  std::string NameObject(const GameObject* object) override {
    return object ? object->GetTransform().Path() : std::string();
  }
  void ReportError(const std::string& field, const std::string& message) override {
    // A reference into a prefab that could not be used: the prefab's line has said it.
    if (std::exchange(missInFailedPrefab, false)) {
      // Still counted, so the load does not look free of errors.
      ++errors;
      return;
    }
    Report(currentObject, currentType, field, message);
  }

  // The slash added to the lost path keeps similar names apart: with "Room/Box" lost, "Room/Box"
  // and "Room/Box/Lid" match, but "Room/Boxes" does not.
  bool InFailedPrefab(const std::string& path) const {
    for (const std::string& lost : failedInstances) {
      if (path == lost || (path.size() > lost.size() && path.rfind(lost + "/", 0) == 0)) {
        return true;
      }
    }
    return false;
  }

  // Clone support: remaps references of the copied subtree.
  std::unordered_map<uint64_t, GameObject*> cloneMap;

 private:
  // The clone map comes first, so a reference from one copied object to another leads to the copy.
  // An id outside the copied subtree is not in the map and is found among the world's objects, so
  // the clone goes on pointing at the same outside object as its source. Text that is no number
  // gives null.
  GameObject* ByInstanceId(const std::string& text) {
    uint64_t id = 0;
    try {
      id = std::stoull(text);
    } catch (...) {
      return nullptr;
    }
    if (auto it = cloneMap.find(id); it != cloneMap.end()) return it->second;
    for (auto& o : world.AllObjects()) {
      if (o->InstanceId() == id) return o.get();
    }
    return nullptr;
  }

  // Empty `type` and `field` are left out of the line. With both set it reads: [Scene] label:
  // object 'Room/Box': component 'T': field 'f': message.
  void Report(const std::string& object, const std::string& type, const std::string& field,
              const std::string& message) {
    ++errors;
    std::string line = "[Scene] " + label + ": object '" + object + "'";
    if (!type.empty()) line += ": component '" + type + "'";
    if (!field.empty()) line += ": field '" + field + "'";
    Log::Error(line + ": " + message);
  }

  // Replaces a prefab instance node by the prefab's root with the instance's keys,
  // added components and overrides applied.
  bool ExpandPrefab(json& node, int depth) {
    const std::string name = TextMember(node, "name");
    if (!node["prefab"].is_string()) {
      Report(name, "", "prefab", "must be an asset path");
      return false;
    }
    const std::string prefabPath = node["prefab"].get<std::string>();
    // Checked before the prefab is fetched, so the error names the path at which the nesting was
    // cut off.
    if (depth >= MAX_PREFAB_DEPTH) {
      Report(name, "", "prefab",
             "prefabs nest too deeply (a prefab contains itself?): " + prefabPath);
      return false;
    }
    const json* prefab = SceneIO::PrefabJson(prefabPath);
    if (!prefab) {
      ++errors;  // PrefabJson named the file, once
      return false;
    }
    // A copy, since Build and the merge below move parts out of it while the cached prefab must
    // stay whole for the next instance. PrefabJson has already made sure that "root" is there and
    // is an object.
    json root = (*prefab)["root"];
    // The prefab's root may itself be an instance of another prefab. That one is expanded first,
    // so the keys of this prefab are laid over it, and then the instance's keys over both.
    if (root.contains("prefab")) {
      if (!ExpandPrefab(root, depth + 1)) return false;
    }
    // Done before the overrides, so that their paths can reach objects inside nested prefabs.
    // Children added by the instance are merged after this and keep their "prefab" key for later
    // expansion.
    ExpandNestedPrefabs(root, depth + 1);
    // Lists add up and other keys replace: an instance with "name": "Left" and one component gets
    // that name, and the component goes after the prefab's own.
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string& key = it.key();
      if (key == "prefab" || key == "overrides") continue;
      if (key == "components") {
        if (!it->is_array()) continue;
        json& list = root["components"];
        // operator[] creates a null member when the prefab has no such list, and this makes it an
        // array to append to.
        if (!list.is_array()) list = json::array();
        for (json& c : *it) list.push_back(std::move(c));
      } else if (key == "children") {
        if (!it->is_array()) continue;
        json& list = root["children"];
        if (!list.is_array()) list = json::array();
        for (json& c : *it) list.push_back(std::move(c));
      } else {
        root[key] = std::move(*it);
      }
    }
    // Applied last, so an override wins over the instance's own keys and can also address children
    // that the instance added.
    if (auto it = node.find("overrides"); it != node.end()) ApplyOverrides(root, *it, name);
    node = std::move(root);
    return true;
  }

  // A child that was an instance needs no further descent, because ExpandPrefab has expanded its
  // prefab's contents. One that fails is replaced by a node with a name alone, so an empty object
  // takes its place and the broken prefab is not tried again by Build.
  void ExpandNestedPrefabs(json& node, int depth) {
    auto it = node.find("children");
    if (it == node.end() || !it->is_array()) return;
    for (json& child : *it) {
      if (child.is_object() && child.contains("prefab")) {
        if (!ExpandPrefab(child, depth))
          child = json{{"name", TextMember(child, "name", "Missing Prefab")}};
      } else if (child.is_object()) {
        ExpandNestedPrefabs(child, depth);
      }
    }
  }

  // An empty path is the node itself. "Arm/Hand" looks for a child "Arm" and then for "Hand" below
  // it; when several siblings are called "Arm", each is tried until one has the rest of the path.
  static json* FindChildNode(json& node, const std::string& path) {
    if (path.empty()) return &node;
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    auto it = node.find("children");
    if (it == node.end() || !it->is_array()) return nullptr;
    for (json& child : *it) {
      if (child.is_object() && TextMember(child, "name") == head) {
        if (json* found = FindChildNode(child, rest)) return found;
      }
    }
    return nullptr;
  }

  // Maps paths inside the instance to changes: {"Arm/Hand": {"active": false, "T": {"f": 3}}}
  // switches Hand off and sets field f of its first component of type T. A path that leads nowhere
  // is reported and the others still apply.
  void ApplyOverrides(json& root, json& overrides, const std::string& instanceName) {
    if (!overrides.is_object()) {
      Report(instanceName, "", "overrides", "must be an object of paths");
      return;
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
      json* target = FindChildNode(root, it.key());
      if (!target) {
        Report(instanceName, "", "overrides", "no object '" + it.key() + "' in the prefab");
        continue;
      }
      if (!it->is_object()) continue;
      for (auto o = it->begin(); o != it->end(); ++o) {
        // The whole value is replaced. For "components" and "children" this means the list is
        // exchanged, whereas the same key on the instance node appends.
        if (OBJECT_KEYS.count(o.key())) {
          (*target)[o.key()] = std::move(*o);
          continue;
        }
        // A component type: merge its fields into the first component of that type.
        bool merged = false;
        if (auto comps = target->find("components"); comps != target->end() && comps->is_array()) {
          for (json& c : *comps) {
            if (TextMember(c, "type") == o.key() && o->is_object()) {
              // Fields that the override does not name keep the prefab's values.
              for (auto f = o->begin(); f != o->end(); ++f) c[f.key()] = std::move(*f);
              merged = true;
              break;
            }
          }
        }
        if (!merged) {
          Report(instanceName + "/" + it.key(), o.key(), "",
                 "override of a component the prefab does not have");
        }
      }
    }
  }

  // A missing or malformed member leaves the object's current value alone, since each setter runs
  // only when its vector was read in full.
  void ReadTransform(const json& node, GameObject& go, const std::string& path) {
    Transform& t = go.GetTransform();
    auto vec3 = [&](const char* key, glm::vec3& out) {
      auto it = node.find(key);
      if (it == node.end()) return false;
      float uniform = 0.0f;
      // A single number fills all three axes: "scale": 2 gives (2, 2, 2).
      if (JsonToFloat(*it, uniform)) {
        out = glm::vec3(uniform);
        return true;
      }
      if (it->is_array() && it->size() == 3 && JsonToFloat((*it)[0], out.x) &&
          JsonToFloat((*it)[1], out.y) && JsonToFloat((*it)[2], out.z)) {
        return true;
      }
      Report(path, "", key, "must be [x, y, z]");
      return false;
    };
    glm::vec3 v;
    if (vec3("position", v)) t.SetLocalPosition(v);
    if (vec3("rotation", v)) t.SetLocalEulerAngles(v);
    if (vec3("scale", v)) t.SetLocalScale(v);
    if (auto it = node.find("tag"); it != node.end() && it->is_string())
      go.SetTag(it->get<std::string>());
    if (auto it = node.find("layer"); it != node.end() && it->is_number_integer())
      go.SetLayer(it->get<int>());
  }

  // Attaches the component at once but leaves its fields for ReadAllFields, as they may refer to
  // objects that are not built yet.
  void AddComponent(json& c, GameObject& go, const std::string& path, GameObject* scope) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      Report(path, "", "components", "a component entry needs a \"type\"");
      return;
    }
    const std::string type = c["type"].get<std::string>();
    auto component = ComponentRegistry::Create(type);
    if (!component) {
      Report(path, type, "", "unknown component");
      return;
    }
    // The object takes over ownership here, so the returned pointer is the one to use from now on.
    Component* added = go.AddComponent(std::move(component));
    if (auto it = c.find("enabled"); it != c.end()) {
      if (it->is_boolean()) {
        added->SetEnabled(it->get<bool>());
      } else {
        Report(path, type, "enabled", "must be true or false");
      }
    }
    // Moves the entry away, so this has to come after "type" and "enabled" have been read from it.
    pending.push_back({added, std::move(c), scope, path, type});
  }

  World& world;
  std::string label;
  int errors = 0;
  // Paths of the objects whose prefab could not be used, and whether the last reference
  // that was not found pointed into one of them.
  std::vector<std::string> failedInstances;
  bool missInFailedPrefab = false;
  bool depthReported = false;
  // Keys are without the leading '#', which ResolveObject strips before the lookup.
  std::map<std::string, GameObject*> ids;
  std::vector<PendingFields> pending;
  GameObject* currentScope = nullptr;
  std::string currentObject;
  std::string currentType;
};

// Writes references as paths; within a clone, as instance ids the loader remaps.
class Namer : public FieldContext {
 public:
  explicit Namer(bool byId) : byInstanceId(byId) {}
  // This context serves writing, where references are named and not looked up, so there is nothing
  // to resolve or report.
  GameObject* ResolveObject(const std::string&) override { return nullptr; }
  std::string NameObject(const GameObject* object) override {
    if (!object) return {};
    // ByInstanceId reads this form back, and the clone map can then lead from a source object to
    // its copy, which a path could not do.
    if (byInstanceId) return "@" + std::to_string(object->InstanceId());
    return object->GetTransform().Path();
  }
  bool AssetExists(const std::string&) override { return true; }
  void ReportError(const std::string&, const std::string&) override {}

 private:
  bool byInstanceId;
};

// Gives the shape that AddComponent reads: type, enabled and the fields side by side. `withState`
// adds what State writes, for dumps; clones go without it, so a copy gets the source's fields but
// not its state.
json ComponentJson(Component& c, FieldContext& namer, bool withState) {
  json fields = json::object();
  FieldIO io(FieldIO::Mode::Write, fields, &namer);
  c.Fields(io);
  json out = json::object();
  out["type"] = std::string(c.TypeName());
  out["enabled"] = c.Enabled();
  for (auto it = fields.begin(); it != fields.end(); ++it) out[it.key()] = it.value();
  if (withState) {
    json state = json::object();
    FieldIO stateIo(FieldIO::Mode::Write, state, &namer);
    c.State(stateIo);
    if (!state.empty()) out["state"] = state;
  }
  return out;
}

// Describes an object and its subtree in the form Build reads, with local transform values and
// without prefab keys, so an instance is written out in full. Children keep their order, which
// MapClone depends on.
json ObjectJson(GameObject& go, FieldContext& namer) {
  Transform& t = go.GetTransform();
  json out;
  out["name"] = go.Name();
  out["active"] = go.ActiveSelf();
  out["tag"] = go.Tag();
  out["layer"] = go.Layer();
  out["position"] = {t.LocalPosition().x, t.LocalPosition().y, t.LocalPosition().z};
  const glm::vec3 e = t.LocalEulerAngles();
  out["rotation"] = {e.x, e.y, e.z};
  out["scale"] = {t.LocalScale().x, t.LocalScale().y, t.LocalScale().z};
  out["components"] = json::array();
  for (auto& c : go.Components()) {
    if (!c->IsPendingDestroy()) out["components"].push_back(ComponentJson(*c, namer, false));
  }
  out["children"] = json::array();
  for (Transform* child : t.Children())
    out["children"].push_back(ObjectJson(child->GetGameObject(), namer));
  return out;
}

// Pairs source and copy by walking both trees in step, matching children by position. It must run
// on a copy freshly built from ObjectJson, while the order of children is still the same.
void MapClone(GameObject& source, GameObject& copy,
              std::unordered_map<uint64_t, GameObject*>& map) {
  map[source.InstanceId()] = &copy;
  auto& a = source.GetTransform().Children();
  auto& b = copy.GetTransform().Children();
  // Bounded by both lists, since Build leaves out children beyond MAX_OBJECT_DEPTH and the copy
  // may then have fewer.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    MapClone(a[i]->GetGameObject(), b[i]->GetGameObject(), map);
  }
}

json Vec3Json(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}

}  // namespace

namespace {

// Loads a scene file's parsed contents, consuming them.
LoadResult LoadSceneValue(World& world, json& file, const std::string& label) {
  LoadResult result;
  auto objects = file.is_object() ? file.find("objects") : file.end();
  // Fails before the world is touched. Faults in single objects only add to `errors` and leave
  // `failed` unset.
  if (!file.is_object() || objects == file.end() || !objects->is_array()) {
    Log::Error("[Scene] " + label + ": the file needs an \"objects\" list");
    result.errors = 1;
    result.failed = true;
    return result;
  }
  Loader loader(world, label);
  world.BeginLoad();
  for (json& object : *objects) {
    // Entries that could not be built give null and are left out of the roots; the rest of the
    // file still loads.
    if (GameObject* go = loader.Build(object, nullptr, nullptr, 0)) result.roots.push_back(go);
  }
  // Runs after the loop over all roots, so the first root can refer to the last, and before
  // EndLoad, so components have their fields when the load is closed.
  loader.ReadAllFields();
  result.errors += loader.Errors();
  world.EndLoad();
  return result;
}

}  // namespace

LoadResult SceneIO::LoadSceneJson(World& world, const json& file, const std::string& label) {
  // Loading moves parts out of the JSON, and the caller's value must stay as it is.
  json copy = file;
  return LoadSceneValue(world, copy, label);
}

LoadResult SceneIO::LoadScene(World& world, const std::string& assetPath) {
  std::string why;
  auto text = Resources::TryLoadText(assetPath, &why);
  if (!text) {
    Log::Error("[Scene] LoadScene: cannot read the scene file " + assetPath + ". Detail=" + why);
    LoadResult failed;
    failed.errors = 1;
    failed.failed = true;
    return failed;
  }
  return LoadSceneText(world, *text, assetPath);
}

// `label` only names the source in log lines; nothing is read from it.
LoadResult SceneIO::LoadSceneText(World& world, const std::string& text, const std::string& label) {
  std::string why;
  std::optional<json> file = ParseJson(text, &why);
  if (!file) {
    Log::Error("[Scene] LoadScene: " + label + " is not a scene file. Detail=" + why);
    LoadResult failed;
    failed.errors = 1;
    failed.failed = true;
    return failed;
  }
  return LoadSceneValue(world, *file, label);
}

// Looks in the cache, then among the known failures, and reads the file last. The result points
// into the cache and is good until ClearPrefabCache; null means the file is unusable, and the log
// line comes with the first attempt.
const json* SceneIO::PrefabJson(const std::string& prefabPath) {
  auto& cache = PrefabCache();
  if (auto it = cache.find(prefabPath); it != cache.end()) return &it->second;
  if (FailedPrefabs().contains(prefabPath)) return nullptr;
  std::string why;
  auto text = Resources::TryLoadText(prefabPath, &why);
  if (!text) {
    FailedPrefabs().emplace(prefabPath);
    Log::Error("[Scene] PrefabJson: cannot read the prefab " + prefabPath + ". Detail=" + why);
    return nullptr;
  }
  std::optional<json> file = ParseJson(*text, &why);
  if (!file || !file->is_object() || !file->contains("root") || !(*file)["root"].is_object()) {
    FailedPrefabs().emplace(prefabPath);
    // `why` is empty when the text was proper JSON but had no usable root, so the detail is left
    // off then.
    Log::Error("[Scene] PrefabJson: " + prefabPath + " needs a \"root\" object" +
               (why.empty() ? std::string() : ". Detail=" + why));
    return nullptr;
  }
  return &cache.emplace(prefabPath, std::move(*file)).first->second;
}

// Ends the validity of pointers from PrefabJson. Files that failed or were missing are looked for
// again afterwards, and reported again if still bad.
void SceneIO::ClearPrefabCache() {
  PrefabCache().clear();
  FailedPrefabs().clear();
  MissingAssets().clear();
}

GameObject* SceneIO::Instantiate(World& world, const std::string& prefabPath, Transform* parent) {
  if (!PrefabJson(prefabPath)) return nullptr;  // reported there, once per file
  Loader loader(world, prefabPath);
  world.BeginLoad();
  // An instance without keys of its own, so Build gives the prefab as it is and makes the new
  // object the scope of its fields.
  json node = {{"prefab", prefabPath}};
  GameObject* go = loader.Build(node, parent, nullptr, 0);
  loader.ReadAllFields();
  world.EndLoad();
  return go;
}

GameObject* SceneIO::Clone(World& world, GameObject& source, Transform* parent) {
  Namer namer(true);
  // The description is complete before the copy exists, so the copy cannot end up inside its own
  // description when `parent` lies within the source.
  json node = ObjectJson(source, namer);
  Loader loader(world, "clone of " + source.GetTransform().Path());
  world.BeginLoad();
  GameObject* copy = loader.Build(node, parent, nullptr, 0);
  if (copy) {
    // Has to come before ReadAllFields, which resolves the "@" references through this map;
    // without it they would lead back to the source's objects.
    MapClone(source, *copy, loader.cloneMap);
    // A clone keeps the source's world placement when it has a new parent.
    copy->GetTransform().SetPosition(source.GetTransform().Position());
    // Scale is not adjusted like this: the copy has the source's local scale under the new parent.
    copy->GetTransform().SetRotation(source.GetTransform().Rotation());
  }
  loader.ReadAllFields();
  world.EndLoad();
  return copy;
}

// Describes this one object without its children; DumpWorld visits those itself. "scale" is the
// local scale, and the tag is left out when it is "Untagged".
json SceneIO::DumpObject(GameObject& go) {
  Namer namer(false);
  Transform& t = go.GetTransform();
  json out;
  out["path"] = t.Path();
  out["activeSelf"] = go.ActiveSelf();
  out["activeInHierarchy"] = go.ActiveInHierarchy();
  if (go.Tag() != "Untagged") out["tag"] = go.Tag();
  out["position"] = Vec3Json(t.Position());
  out["localPosition"] = Vec3Json(t.LocalPosition());
  out["rotation"] = Vec3Json(t.EulerAngles());
  out["scale"] = Vec3Json(t.LocalScale());
  json comps = json::array();
  for (auto& c : go.Components()) {
    if (!c->IsPendingDestroy()) comps.push_back(ComponentJson(*c, namer, true));
  }
  out["components"] = comps;
  return out;
}

json SceneIO::DumpWorld(World& world) {
  json objects = json::array();
  // A std::function so that the lambda can call itself. It makes a flat list with each parent
  // ahead of its children, and the "path" of an entry tells where it belongs.
  std::function<void(GameObject&)> walk = [&](GameObject& go) {
    objects.push_back(DumpObject(go));
    for (Transform* child : go.GetTransform().Children()) walk(child->GetGameObject());
  };
  for (GameObject* root : world.RootObjects()) walk(*root);
  json scenes = json::array();
  for (auto& s : world.Scenes())
    scenes.push_back({{"name", s.name}, {"path", s.path}, {"handle", s.handle}});
  const Clock& clock = world.GetClock();
  return {
      {"frame", clock.frameCount}, {"time", clock.time}, {"scenes", scenes}, {"objects", objects}};
}

}  // namespace engine
