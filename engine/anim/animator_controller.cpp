/*
 * Turns the JSON text of an animator controller into one immutable object that animators share.
 * Loading goes from the cached asset path to the text, then to JSON, then through a parser that
 * fills flat lists of parameters, machines and states which refer to each other by index.
 * Parameters are read before the machines because conditions are checked against them, and names
 * become indices only once the whole tree exists. Bad entries are logged and mostly dropped one by
 * one, so a controller with mistakes still loads with what remains; only unreadable text or a top
 * level that is not an object gives null.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <map>

#include "engine/anim/json_value.h"
#include "engine/anim/state_machine_behaviour.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace engine {

// 32-bit FNV-1a over the bytes of the name. The multiplication wraps on purpose, which unsigned
// arithmetic allows, and the final cast means that hashes can be negative, so a negative value is
// no sign of failure.
int StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    // The cast keeps a byte above 127 from being sign-extended where char is signed; without it
    // such names would hash differently between platforms.
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

int AnimatorController::FindParameter(int nameHash) const {
  auto it = parameterIndex.find(nameHash);
  return it == parameterIndex.end() ? -1 : static_cast<int>(it->second);
}

// Accepts either hash. States in different machines may share a short name, and then the one
// parsed first wins; the full path is the way to reach the others.
int AnimatorController::FindState(int nameHash) const {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].shortNameHash == nameHash || states[i].fullPathHash == nameHash) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Reads a controller in two passes: the machines, states and transitions first, then the
// transition targets, which may name states defined later in the file.
class ControllerParser {
 public:
  explicit ControllerParser(const std::string& name)
      : c(std::make_shared<AnimatorController>()), label(name) {
    c->label = name;
  }

  // The order of the steps matters: conditions look up parameters, pending targets need the
  // complete machine tree, and the bindings need the clips of the finished states. A controller
  // without states is reported but still returned.
  std::shared_ptr<AnimatorController> Run(const nlohmann::json& json) {
    if (!json.is_object()) {
      Report("a controller must be a JSON object");
      return nullptr;
    }
    ParseParameters(json);
    // The root's name starts every full path, so changing it in the file changes the full-path
    // hash of each state and machine.
    const std::string rootName = json.contains("name") && json["name"].is_string()
                                     ? json["name"].get<std::string>()
                                     : "Base Layer";
    ParseMachine(json, -1, rootName);
    // Any-state transitions are read from the top level only and belong to machine 0, the root, so
    // their target names are looked up there.
    if (json.contains("anyState")) {
      ParseTransitions(json["anyState"], Where::AnyState, 0, "anyState");
    }
    ResolveTargets();
    BuildBindings();
    if (c->states.empty()) Report("has no states; its animators stay still");
    return c;
  }

 private:
  // Says which list a pending name belongs to. Default has no list: its target goes into the
  // machine itself.
  enum class Where { State, Entry, Exit, AnyState, Default };
  struct Pending {
    Where where;
    int owner;     // state or machine index
    size_t index;  // transition index in its list
    int scope;     // machine whose names are looked up first
    std::string name;
  };

  // Only logs. The caller decides whether to skip the entry, keep a default or give up.
  void Report(const std::string& message) const {
    Log::Error("[Animator] " + label + ": " + message);
  }

  // Puts the owner of the value in front of any message from JsonValue, so the log tells which
  // state or transition is meant.
  template <class T>
  T Get(const nlohmann::json& j, const char* key, T fallback, const std::string& where) const {
    return JsonValue(j, key, std::move(fallback),
                     [&](const std::string& m) { Report(where + ": " + m); });
  }

  void ParseParameters(const nlohmann::json& json) {
    if (!json.contains("parameters")) return;
    if (!json["parameters"].is_array()) {
      Report("\"parameters\" must be a list");
      return;
    }
    static const std::map<std::string, AnimatorParameterType> TYPES = {
        {"float", AnimatorParameterType::Float},
        {"int", AnimatorParameterType::Int},
        {"bool", AnimatorParameterType::Bool},
        {"trigger", AnimatorParameterType::Trigger}};
    for (const nlohmann::json& p : json["parameters"]) {
      const std::string name = Get(p, "name", std::string(), "parameters");
      const std::string type = Get(p, "type", std::string(), "parameters");
      auto it = TYPES.find(type);
      if (name.empty() || it == TYPES.end()) {
        Report("parameter '" + name + "' needs a name and a type (float, int, bool, trigger)");
        continue;
      }
      AnimatorControllerParameter param;
      param.name = name;
      param.nameHash = StringToHash(name);
      param.type = it->second;
      // The first declaration wins. Duplicates are found by hash, the same key that FindParameter
      // uses.
      if (c->parameterIndex.count(param.nameHash)) {
        Report("parameter '" + name + "' is declared twice");
        continue;
      }
      // An explicit null counts as no value, so the parameter keeps its built-in default without a
      // report.
      const nlohmann::json value = p.contains("value") ? p["value"] : nlohmann::json();
      if (!value.is_null()) {
        const bool ok =
            param.type == AnimatorParameterType::Float || param.type == AnimatorParameterType::Int
                ? value.is_number()
                : value.is_boolean();
        if (!ok) {
          // A wrong type costs only the start value. The parameter is still added, so conditions
          // that use it stay valid.
          Report("parameter '" + name + "' has a value of the wrong type");
        } else if (param.type == AnimatorParameterType::Float) {
          param.defaultFloat = value.get<float>();
        } else if (param.type == AnimatorParameterType::Int) {
          // Reading through double accepts a fractional number and cuts it towards zero: 2.9
          // becomes 2.
          param.defaultInt = static_cast<int>(value.get<double>());
        } else {
          param.defaultBool = value.get<bool>();
        }
      }
      // The size before the push is the index the parameter is about to get. Conditions store this
      // index, so the list must not be reordered afterwards.
      c->parameterIndex[param.nameHash] = c->parameters.size();
      c->parameters.push_back(std::move(param));
    }
  }

  // Checks each type against the registry at load time and drops unknown ones, keeping the others
  // in file order. No behaviour is created here; the result is only the type and its settings.
  std::vector<AnimatorBehaviourSpec> ParseBehaviours(const nlohmann::json& json,
                                                     const std::string& owner) {
    std::vector<AnimatorBehaviourSpec> result;
    if (!json.contains("behaviours")) return result;
    if (!json["behaviours"].is_array()) {
      Report(owner + ": \"behaviours\" must be a list");
      return result;
    }
    for (const nlohmann::json& b : json["behaviours"]) {
      const std::string type = Get(b, "type", std::string(), owner);
      if (!StateMachineBehaviourRegistry::Has(type)) {
        Report(owner + ": unknown state-machine behaviour '" + type + "'");
        continue;
      }
      AnimatorBehaviourSpec behaviour{type, b};
      // The rest of the object is kept as the behaviour's values, so the type key must not stay
      // among them.
      behaviour.values.erase("type");
      result.push_back(std::move(behaviour));
    }
    return result;
  }

  // States and sub-state machines of one machine share a single set of names, because a transition
  // names either kind in the same way. Only direct children count, so the same name may occur
  // again in another machine.
  static bool HasName(const AnimatorController& c, const AnimatorMachineData& m,
                      const std::string& name) {
    for (int s : m.states) {
      if (c.states[static_cast<size_t>(s)].name == name) return true;
    }
    for (int child : m.machines) {
      if (c.machines[static_cast<size_t>(child)].name == name) return true;
    }
    return false;
  }

  // Adds one machine and everything below it, and returns its index. The machine is stored before
  // its children, so a parent's index is lower than theirs and the root is 0. A root with children
  // A and B, where A holds C, gives root 0, A 1, C 2, B 3.
  int ParseMachine(const nlohmann::json& json, int parent, const std::string& name) {
    const int m = static_cast<int>(c->machines.size());
    AnimatorMachineData data;
    data.name = name;
    data.fullPath = parent < 0 ? name : Machine(parent).fullPath + "." + name;
    data.fullPathHash = StringToHash(data.fullPath);
    data.parent = parent;
    data.behaviours = ParseBehaviours(json, data.fullPath);
    // From here on the machine is reached through Machine(m) each time. Parsing a sub-state
    // machine grows the list and may move its elements, so a reference held across that call would
    // dangle.
    c->machines.push_back(std::move(data));

    if (json.contains("states") && json["states"].is_array()) {
      for (const nlohmann::json& s : json["states"]) ParseState(s, m);
    } else if (json.contains("states")) {
      Report(Machine(m).fullPath + ": \"states\" must be a list");
    }
    if (json.contains("stateMachines") && json["stateMachines"].is_array()) {
      for (const nlohmann::json& sub : json["stateMachines"]) {
        const std::string subName = Get(sub, "name", std::string(), Machine(m).fullPath);
        if (subName.empty() || HasName(*c, Machine(m), subName)) {
          Report(Machine(m).fullPath + ": a sub-state machine needs a name of its own ('" +
                 subName + "')");
          continue;
        }
        // The index needs its own variable: inside the push_back below, the reference to the
        // parent's list could be taken before the recursion moves the machines.
        const int child = ParseMachine(sub, m, subName);
        Machine(m).machines.push_back(child);
      }
    } else if (json.contains("stateMachines")) {
      Report(Machine(m).fullPath + ": \"stateMachines\" must be a list");
    }

    // Without "defaultState" the first accepted state becomes the default, or else the first
    // accepted sub-state machine. A machine with neither gets no pending entry and keeps an empty
    // default target.
    std::string defaultName = Get(json, "defaultState", std::string(), Machine(m).fullPath);
    if (defaultName.empty() && !Machine(m).states.empty()) {
      defaultName = State(Machine(m).states.front()).name;
    } else if (defaultName.empty() && !Machine(m).machines.empty()) {
      defaultName = Machine(Machine(m).machines.front()).name;
    }
    if (!defaultName.empty()) pending.push_back({Where::Default, m, 0, m, defaultName});
    if (json.contains("entryTransitions")) {
      ParseTransitions(json["entryTransitions"], Where::Entry, m, Machine(m).fullPath + " entry");
    }
    if (json.contains("exitTransitions")) {
      ParseTransitions(json["exitTransitions"], Where::Exit, m, Machine(m).fullPath + " exit");
    }
    return m;
  }

  // A state with a missing or taken name is dropped together with its transitions; transitions
  // elsewhere that name it then resolve to whatever else bears the name, or are removed.
  void ParseState(const nlohmann::json& json, int m) {
    const std::string name = Get(json, "name", std::string(), Machine(m).fullPath);
    if (name.empty() || HasName(*c, Machine(m), name)) {
      Report(Machine(m).fullPath + ": a state needs a name of its own ('" + name + "')");
      return;
    }
    const int s = static_cast<int>(c->states.size());
    AnimatorStateData state;
    state.name = name;
    state.fullPath = Machine(m).fullPath + "." + name;
    state.shortNameHash = StringToHash(name);
    state.fullPathHash = StringToHash(state.fullPath);
    state.machine = m;
    state.speed = Get(json, "speed", 1.0f, state.fullPath);
    // A string is the asset path of a clip, and anything else is parsed as a clip written in
    // place. A state whose clip is null is kept and simply adds no bindings.
    if (json.contains("clip")) {
      const nlohmann::json& clip = json["clip"];
      if (clip.is_string()) {
        state.clip = AnimationClip::Load(clip.get<std::string>());
      } else {
        state.clip = AnimationClip::Parse(clip, label + " state '" + state.fullPath + "'");
      }
    }
    state.behaviours = ParseBehaviours(json, state.fullPath);
    // The state must be in the list before its transitions are parsed, since List and the scope
    // lookup reach it by index.
    c->states.push_back(std::move(state));
    Machine(m).states.push_back(s);
    if (json.contains("transitions")) {
      ParseTransitions(json["transitions"], Where::State, s, State(s).fullPath);
    }
  }

  // The returned reference holds only until states or machines are added, so it is fetched anew
  // for each use.
  std::vector<AnimatorTransition>& List(Where where, int owner) {
    switch (where) {
      case Where::State:
        return State(owner).transitions;
      case Where::Entry:
        return Machine(owner).entryTransitions;
      case Where::Exit:
        return Machine(owner).exitTransitions;
      case Where::AnyState:
      case Where::Default:
        break;
    }
    return c->anyStateTransitions;
  }

  void ParseTransitions(const nlohmann::json& list, Where where, int owner,
                        const std::string& from) {
    if (!list.is_array()) {
      Report(from + ": transitions must be a list");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string what = from + " transition " + std::to_string(i);
      std::string targetName;
      auto t = ParseTransition(list[i], where, what, targetName);
      if (!t) continue;
      std::vector<AnimatorTransition>& into = List(where, owner);
      if (!targetName.empty()) {
        // A state's targets are looked up from its machine, entry targets from the machine being
        // entered. Exit transitions lead out of their machine, so their lookup starts at the
        // parent; the root has parent -1, which is raised to 0.
        int scope = where == Where::State ? State(owner).machine : owner;
        if (where == Where::Exit) scope = std::max(Machine(owner).parent, 0);
        // The position is the size of the stored list, not i, because rejected entries leave no
        // gap. If entry 0 is rejected, entry 1 is stored at 0 and must be pending as 0.
        pending.push_back({where, owner, into.size(), scope, targetName});
      }
      into.push_back(std::move(*t));
    }
  }

  // Gives nothing when the transition must be dropped. A named target is handed back in targetName
  // and the target itself stays None until ResolveTargets; an exit needs no lookup and leaves
  // targetName empty.
  std::optional<AnimatorTransition> ParseTransition(const nlohmann::json& j, Where where,
                                                    const std::string& what,
                                                    std::string& targetName) {
    if (!j.is_object()) {
      Report(what + " is not an object");
      return std::nullopt;
    }
    AnimatorTransition t;
    if (Get(j, "exit", false, what)) {
      if (where != Where::State) {
        Report(what + ": only a state's transition can go to the exit");
        return std::nullopt;
      }
      t.target.kind = AnimatorTarget::Kind::Exit;
    } else if (j.contains("to") && j["to"].is_string() && !j["to"].get<std::string>().empty()) {
      targetName = j["to"].get<std::string>();
    } else {
      Report(what + " needs \"to\" (a state or machine name) or \"exit\": true");
      return std::nullopt;
    }
    if (j.contains("conditions")) {
      if (!j["conditions"].is_array()) {
        Report(what + ": \"conditions\" must be a list");
        return std::nullopt;
      }
      for (const nlohmann::json& cj : j["conditions"]) {
        auto condition = ParseCondition(cj, what);
        // One bad condition rejects the whole transition. Leaving out just that condition would
        // let the transition fire in cases the file meant to exclude.
        if (!condition) return std::nullopt;
        t.conditions.push_back(*condition);
      }
    }
    // Only transitions that leave a running state have a time to wait for. Elsewhere an exit time
    // is reported and ignored, but the transition is kept.
    const bool timed = where == Where::State || where == Where::AnyState;
    if (j.contains("exitTime")) {
      if (!timed) {
        Report(what + ": entry and exit transitions take no exit time");
      } else if (!j["exitTime"].is_number() || j["exitTime"].get<float>() < 0.0f) {
        Report(what + ": \"exitTime\" must be a normalized time of 0 or more");
        return std::nullopt;
      } else {
        t.exitTime = j["exitTime"].get<float>();
      }
    }
    // A timed transition needs something to trigger it. Entry and exit transitions may have no
    // conditions and are then unconditional.
    if (timed && t.conditions.empty() && !t.exitTime) {
      Report(what + " has neither conditions nor an exit time");
      return std::nullopt;
    }
    t.duration = std::max(0.0f, Get(j, "duration", 0.0f, what));
    t.offset = Get(j, "offset", 0.0f, what);
    t.canTransitionToSelf = Get(j, "canTransitionToSelf", false, what);
    return t;
  }

  // Ties a condition to a parameter index and checks that the mode suits the parameter's type. The
  // mode is "if" when left out, so a trigger or bool needs only "param", while an int or float has
  // to name its mode.
  std::optional<AnimatorCondition> ParseCondition(const nlohmann::json& j,
                                                  const std::string& what) {
    static const std::map<std::string, AnimatorConditionMode> MODES = {
        {"if", AnimatorConditionMode::If},           {"ifNot", AnimatorConditionMode::IfNot},
        {"greater", AnimatorConditionMode::Greater}, {"less", AnimatorConditionMode::Less},
        {"equals", AnimatorConditionMode::Equals},   {"notEqual", AnimatorConditionMode::NotEqual}};
    const std::string param = Get(j, "param", std::string(), what);
    const int index = c->FindParameter(StringToHash(param));
    if (index < 0) {
      Report(what + ": condition on unknown parameter '" + param + "'");
      return std::nullopt;
    }
    const std::string modeName = Get(j, "mode", std::string("if"), what);
    auto it = MODES.find(modeName);
    if (it == MODES.end()) {
      Report(what + ": unknown condition mode '" + modeName + "'");
      return std::nullopt;
    }
    AnimatorCondition condition{static_cast<size_t>(index), it->second, 0.0f};
    using M = AnimatorConditionMode;
    const M mode = condition.mode;
    bool fits = false;
    // Triggers take "if" only, bools also "ifNot", ints the four comparisons, and floats just
    // "greater" and "less". So "equals" on a float parameter is an error, and its transition is
    // dropped.
    switch (c->parameters[condition.parameter].type) {
      case AnimatorParameterType::Trigger:
        fits = mode == M::If;
        break;
      case AnimatorParameterType::Bool:
        fits = mode == M::If || mode == M::IfNot;
        break;
      case AnimatorParameterType::Int:
        fits = mode != M::If && mode != M::IfNot;
        break;
      case AnimatorParameterType::Float:
        fits = mode == M::Greater || mode == M::Less;
        break;
    }
    if (!fits) {
      Report(what + ": mode '" + modeName + "' does not fit parameter '" + param + "'");
      return std::nullopt;
    }
    // "if" and "ifNot" compare with nothing, so their threshold stays 0 and a "value" in the file
    // is ignored.
    if (mode != M::If && mode != M::IfNot) {
      if (!j.contains("value") || !j["value"].is_number()) {
        Report(what + ": condition on '" + param + "' needs a number \"value\"");
        return std::nullopt;
      }
      condition.threshold = j["value"].get<float>();
    }
    return condition;
  }

  // Finds a state or machine by name from `scope` outwards, or by dotted path from the root.
  AnimatorTarget Find(int scope, const std::string& name) const {
    if (name.find('.') != std::string::npos) return FindPath(name);
    // The nearest machine wins: a name found in the scope hides the same name further out. The
    // walk ends after the root, whose parent is -1.
    for (int m = scope; m >= 0; m = Machine(m).parent) {
      if (auto t = FindIn(m, name); t.kind != AnimatorTarget::Kind::None) return t;
    }
    return {};
  }

  AnimatorTarget FindIn(int m, std::string_view name) const {
    for (int s : Machine(m).states) {
      if (State(s).name == name) return {AnimatorTarget::Kind::State, s};
    }
    for (int child : Machine(m).machines) {
      if (Machine(child).name == name) return {AnimatorTarget::Kind::Machine, child};
    }
    return {};
  }

  // Walks down from the root one part at a time. "Base Layer.Celebrations.Dance0" skips its first
  // part when that is the root's name, finds the machine Celebrations in the root and Dance0 in
  // it; "Celebrations.Dance0" leads to the same state.
  AnimatorTarget FindPath(std::string_view path) const {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
      const size_t dot = path.find('.', start);
      parts.push_back(path.substr(start, dot == std::string_view::npos ? dot : dot - start));
      if (dot == std::string_view::npos) break;
      start = dot + 1;
    }
    size_t first = parts.size() > 1 && parts.front() == Machine(0).name ? 1 : 0;
    AnimatorTarget at{AnimatorTarget::Kind::Machine, 0};
    for (size_t i = first; i < parts.size(); ++i) {
      // Only a machine can contain further parts. A path that goes on after a state, or after a
      // part that was not found, gives no target.
      if (at.kind != AnimatorTarget::Kind::Machine) return {};
      at = FindIn(at.index, parts[i]);
    }
    return at;
  }

  // Runs once the tree is complete. An unknown default leaves its machine without a default
  // target, while a transition that stays without a target is removed below.
  void ResolveTargets() {
    for (const Pending& p : pending) {
      const AnimatorTarget target = Find(p.scope, p.name);
      if (target.kind == AnimatorTarget::Kind::None) {
        Report(std::string(p.where == Where::Default ? "default state '" : "transition target '") +
               p.name + "' not found from " + Machine(p.scope).fullPath);
      }
      if (target.kind == AnimatorTarget::Kind::Machine && target.index == 0) {
        Report("'" + p.name + "' names the root machine, which cannot be a target");
        continue;
      }
      if (p.where == Where::Default) {
        Machine(p.owner).defaultTarget = target;
      } else {
        List(p.where, p.owner)[p.index].target = target;
      }
    }
    // Removal has to wait until every pending entry is handled, because those entries point to
    // transitions by position and an earlier erase would shift them. Exit transitions already have
    // a kind of their own and stay.
    auto unresolved = [](const AnimatorTransition& t) {
      return t.target.kind == AnimatorTarget::Kind::None;
    };
    for (auto& s : c->states) std::erase_if(s.transitions, unresolved);
    for (auto& m : c->machines) {
      std::erase_if(m.entryTransitions, unresolved);
      std::erase_if(m.exitTransitions, unresolved);
    }
    std::erase_if(c->anyStateTransitions, unresolved);
  }

  // Gives each pair of path and property one slot, shared by all clips that animate it. If one
  // clip moves Arm and Leg they get slots 0 and 1; a second clip that moves Leg and rotates Arm
  // gets 1 and a new slot 2.
  void BuildBindings() {
    std::map<std::pair<std::string, ClipProperty>, size_t> index;
    for (AnimatorStateData& state : c->states) {
      if (!state.clip) continue;
      for (const ClipTrack& track : state.clip->tracks) {
        auto key = std::make_pair(track.path, track.property);
        auto it = index.find(key);
        if (it == index.end()) {
          it = index.emplace(key, c->bindings.size()).first;
          c->bindings.push_back({track.path, track.property});
        }
        // One entry per track in the clip's track order, so trackBindings[k] is the slot of
        // tracks[k]. Both lists must keep the same order.
        state.trackBindings.push_back(it->second);
      }
    }
  }

  // No range check: the index must come from this parser. The reference is valid only until the
  // list grows.
  AnimatorMachineData& Machine(int m) { return c->machines[static_cast<size_t>(m)]; }
  const AnimatorMachineData& Machine(int m) const { return c->machines[static_cast<size_t>(m)]; }
  AnimatorStateData& State(int s) { return c->states[static_cast<size_t>(s)]; }
  const AnimatorStateData& State(int s) const { return c->states[static_cast<size_t>(s)]; }

  std::shared_ptr<AnimatorController> c;
  std::string label;
  std::vector<Pending> pending;
};

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const nlohmann::json& json,
                                                                    const std::string& label) {
  return ControllerParser(label).Run(json);
}

std::shared_ptr<const AnimatorController> AnimatorController::ParseText(std::string_view text,
                                                                        const std::string& label) {
  std::string why;
  std::optional<nlohmann::json> json = ParseJson(std::string(text), &why);
  if (!json) {
    Log::Error("[Animator] " + label + ": the controller cannot be read. Detail=" + why);
    return nullptr;
  }
  return Parse(*json, label);
}

// Each path is read once and its controller stays cached for the life of the program, so later
// changes to the file are not seen.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& assetPath) {
  static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
  if (auto it = cache.find(assetPath); it != cache.end()) return it->second;
  std::shared_ptr<const AnimatorController> controller;
  if (auto text = Resources::LoadText(assetPath)) controller = ParseText(*text, assetPath);
  // A failed load is cached as null too, so a missing or broken file is not read and reported
  // again for every animator that asks for it.
  cache[assetPath] = controller;
  return controller;
}

}  // namespace engine
