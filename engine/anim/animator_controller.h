#pragma once
// Animator controllers: parameters and a state machine of clip states, read from a JSON
// data file once per asset path and shared by every animator that uses it.
//
// A controller file (one layer; its root machine is named "Base Layer" unless "name" says):
//   { "parameters": [
//       { "name": "TriggerWave", "type": "trigger" },
//       { "name": "intCelebration", "type": "int", "value": 0 },
//       { "name": "blend", "type": "float", "value": 0.5 },
//       { "name": "happy", "type": "bool", "value": false } ],
//     "defaultState": "Idle",
//     "states": [
//       { "name": "Idle", "clip": "anim/body/idle.json", "speed": 1,
//         "transitions": [
//           { "to": "Wave", "conditions": [{ "param": "TriggerWave" }], "duration": 0.2 },
//           { "to": "Celebrations", "conditions": [{ "param": "TriggerCelebration" }] } ] },
//       { "name": "Wave", "clip": { "loop": false, "tracks": [ ... ] },
//         "transitions": [{ "to": "Idle", "exitTime": 0.95, "duration": 0.25 }] } ],
//     "stateMachines": [
//       { "name": "Celebrations", "defaultState": "Dance0",
//         "behaviours": [{ "type": "StateMachineRandomAnimation", "PropertyName": "r" }],
//         "entryTransitions": [
//           { "to": "Dance1", "conditions": [{ "param": "intCelebration", "mode": "equals",
//                                              "value": 1 }] } ],
//         "exitTransitions": [{ "to": "Idle" }],
//         "states": [ { "name": "Dance0", "clip": "...",
//                       "transitions": [{ "exit": true, "exitTime": 1 }] }, ... ],
//         "stateMachines": [ ... ] } ],
//     "anyState": [ { "to": "Hit", "conditions": [{ "param": "TriggerHit" }] } ] }
//
// States: "clip" is an asset path or an inline clip (animation_clip.h); a state without a
// clip holds no pose. "speed" scales its time. "behaviours" lists state-machine behaviours
// (state_machine_behaviour.h) by registered "type", with their values beside it.
//
// Transitions: "to" names a state or a sub-state machine: a plain name is looked up in the
// transition's own machine, then in the machines around it; a dotted path
// ("Celebrations.Dance2", optionally starting with the root's name) is followed from the
// root. { "exit": true } instead leaves the state's sub-state machine. Going to a machine
// enters it: its "entryTransitions" are tried in order (conditions only), else its
// "defaultState" (a state or machine name). Leaving a machine tries its "exitTransitions"
// (conditions only, names looked up from the machine around it), else enters the machine
// around it again through its entry. The root hears no enter or exit; leaving it re-enters it.
// "conditions" all must hold: "mode" is "if" (trigger set or bool true; the default),
// "ifNot" (bool false), "equals", "notEqual", "greater", "less" against "value" (int and
// float parameters; float parameters take only "greater" and "less").
// "exitTime" (normalized state time) adds the wait for that time: below 1 it passes each time
// the state's time crosses exitTime + n (n = 0, 1, ...); at 1 or above, from that time on.
// A state's transition needs conditions or an exit time. "duration" (seconds, default 0)
// cross-fades the pose; "offset" is the normalized time the new state starts at.
// "anyState" transitions are tried before the current state's own; they skip a target that
// is (or holds) the current state unless "canTransitionToSelf" is true. A transition that
// fires consumes (resets) the triggers of its conditions.
//
// Names are hashed with StringToHash; a state's full path is "Base Layer.Celebrations.Dance0".
// Broken entries are reported in one line each, naming the file, and skipped.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace engine {

// A 32-bit hash of a parameter or state name (FNV-1a).
int StringToHash(std::string_view name);

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  int nameHash = 0;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  size_t parameter = 0;  // index into the controller's parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorTarget {
  enum class Kind { None, State, Machine, Exit };
  Kind kind = Kind::None;
  int index = -1;  // state or machine index
};

struct AnimatorTransition {
  AnimatorTarget target;
  std::vector<AnimatorCondition> conditions;
  std::optional<float> exitTime;
  float duration = 0.0f;  // seconds of cross-fade
  float offset = 0.0f;    // normalized start time of the new state
  bool canTransitionToSelf = false;
};

struct AnimatorBehaviourSpec {
  std::string type;
  nlohmann::json values;  // the entry without "type"
};

struct AnimatorStateData {
  std::string name;
  std::string fullPath;  // "Base Layer.Celebrations.Dance0"
  int shortNameHash = 0;
  int fullPathHash = 0;
  int machine = 0;
  std::shared_ptr<const AnimationClip> clip;
  std::vector<size_t> trackBindings;  // per clip track: index into the controller's bindings
  float speed = 1.0f;
  std::vector<AnimatorTransition> transitions;
  std::vector<AnimatorBehaviourSpec> behaviours;

  // Seconds of clip time that make normalized time 1 (1 without a clip or for an empty one).
  float ClipLength() const { return clip && clip->length > 0.0f ? clip->length : 1.0f; }
};

struct AnimatorMachineData {
  std::string name;
  std::string fullPath;
  int fullPathHash = 0;
  int parent = -1;  // -1 for the root
  AnimatorTarget defaultTarget;
  std::vector<AnimatorTransition> entryTransitions;
  std::vector<AnimatorTransition> exitTransitions;
  std::vector<AnimatorBehaviourSpec> behaviours;
  std::vector<int> states;
  std::vector<int> machines;
};

// One animated property of one object below the animator.
struct AnimatorBinding {
  std::string path;
  ClipProperty property = ClipProperty::Position;
};

class AnimatorController {
 public:
  std::string label;  // asset path, or the label given to Parse
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorStateData> states;
  std::vector<AnimatorMachineData> machines;  // [0] is the root
  std::vector<AnimatorTransition> anyStateTransitions;
  std::vector<AnimatorBinding> bindings;  // every property any clip animates

  // Index of the parameter with that name hash, or -1.
  int FindParameter(int nameHash) const;
  // Index of the state whose short name or full path has that hash, or -1.
  int FindState(int nameHash) const;

  static std::shared_ptr<const AnimatorController> Parse(const nlohmann::json& json,
                                                         const std::string& label);
  static std::shared_ptr<const AnimatorController> ParseText(std::string_view text,
                                                             const std::string& label);
  // The controller of an asset file, read once and shared; null (logged once) when it
  // cannot be read.
  static std::shared_ptr<const AnimatorController> Load(const std::string& assetPath);

 private:
  std::unordered_map<int, size_t> parameterIndex;
  friend class ControllerParser;
};

}  // namespace engine
