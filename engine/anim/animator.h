#pragma once
// The Animator component: runs an animator controller (animator_controller.h) on its object
// and the objects below it.
//
// Scene fields: "controller" (asset path of the controller file) and "speed" (how fast the
// animator's time runs, 1 by default). Whether it runs is its component Enabled() flag.
//
// When it runs: once per frame, after every OnUpdate and the routines and before any
// OnLateUpdate (an after-update hook that the first animator of a world installs), each
// enabled animator in an active object advances its state's time by the frame's scaled
// delta time x Speed x the state's speed, takes at most one transition, and writes its pose.
// So parameters set in OnUpdate or in a routine act in the same frame, and code that pins
// bones in its OnLateUpdate reads the final pose and may override it.
//
// Poses: every property that any clip of the controller animates is bound on the first
// evaluation (Rebind() binds again after the hierarchy changed). A property that the current
// state's clip does not animate goes back to the value it had when bound. A transition with
// a duration cross-fades position, rotation, scale and colour from the pose shown when it
// started;
// active flags and sprites switch at once. During a cross-fade the current state is
// already the new one.
//
// The default state is entered (its behaviours hear it) as soon as a controller is given to
// a created animator. Parameter values and the current state survive disabling. A
// controller made in code (SetController(shared_ptr)) has no asset path, so a clone of the
// object does not get it.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/state_machine_behaviour.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/render/bounds.h"

namespace engine {

class AnimatorSystem;
class Graphic;
class SpriteRenderer;

// What GetCurrentStateInfo tells of the current state.
struct AnimatorStateInfo {
  int fullPathHash = 0;   // StringToHash("Base Layer.Celebrations.Dance0")
  int shortNameHash = 0;  // StringToHash("Dance0")
  float length = 0.0f;    // seconds one pass of the state takes (clip length / state speed)
  // Time in the state / clip length: 0 on entry, 1 after one pass, and growing on past 1
  // (its whole part counts the loops of a looping clip).
  float normalizedTime = 0.0f;
  float speed = 1.0f;  // the state's speed
  bool loop = false;

  // True when name is the state's name or its full path.
  bool IsName(std::string_view name) const;
};

class Animator : public Component {
 public:
  float Speed = 1.0f;

  static int StringToHash(std::string_view name) { return engine::StringToHash(name); }

  // The controller of that asset file (read once per path and shared); "" removes it.
  void SetController(const std::string& assetPath);
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::string& ControllerPath() const { return controllerPath; }
  const std::shared_ptr<const AnimatorController>& Controller() const { return controller; }

  // The controller's parameters in their declared order (empty without a controller).
  const std::vector<AnimatorControllerParameter>& Parameters() const;

  // Setting an unknown parameter, or one of another type, changes nothing and writes one
  // warning per animator and parameter. Triggers also answer GetBool and SetBool.
  void SetTrigger(std::string_view name);
  void SetTrigger(int nameHash);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int nameHash);
  void SetInteger(std::string_view name, int value);
  void SetInteger(int nameHash, int value);
  int GetInteger(std::string_view name) const;
  int GetInteger(int nameHash) const;
  void SetFloat(std::string_view name, float value);
  void SetFloat(int nameHash, float value);
  float GetFloat(std::string_view name) const;
  float GetFloat(int nameHash) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int nameHash, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int nameHash) const;

  // Only layer 0 exists; others give an empty info.
  AnimatorStateInfo GetCurrentStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  // Jumps to the state (short name or full path) at once, without a cross-fade.
  void Play(std::string_view stateName, float normalizedTime = 0.0f);
  // Binds the animated properties again on the next evaluation.
  void Rebind() { bound = false; }
  // Advances by deltaTime (before Speed) and writes the pose; the frame hook calls it.
  void Update(float deltaTime);

  // Culling: an animator whose drawn objects lie far outside the main camera's view keeps
  // its time, transitions and behaviours running but writes no pose (and starts no
  // cross-fade) until it comes near the view again; then it shows the pose of its time.
  // Animators with UI colour tracks or nothing drawn below them are never culled.
  bool IsCulled() const { return culled; }
  // The box the culling tests, in world space (empty size: never culled).
  engine::Bounds CullingBounds() const;

  void Fields(FieldIO& io) override;
  void State(FieldIO& io) override;

 protected:
  friend class AnimatorSystem;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // One animated value; which member counts depends on the property.
  struct PoseValue {
    glm::vec3 vector{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec4 color{1.0f};
    bool active = true;
    std::shared_ptr<const engine::Sprite> sprite;
  };
  struct Bound {
    ClipProperty property = ClipProperty::Position;
    Ref<Transform> transform;
    Ref<SpriteRenderer> renderer;  // sprite and colour tracks
    Ref<Graphic> graphic;          // colour tracks of UI objects
    PoseValue rest;                // the value when bound
  };
  struct ParameterValue {
    float f = 0.0f;
    int i = 0;
    bool b = false;  // bools and triggers
  };
  using BehaviourList = std::vector<std::unique_ptr<StateMachineBehaviour>>;

  void Assign(std::shared_ptr<const AnimatorController> value);
  void StartMachine();
  void Bind();
  void MeasureCullingBox();
  void ApplyPose();
  bool TryTransitions();
  bool Passes(const AnimatorTransition& t, float previous, float now) const;
  bool ConditionsHold(const std::vector<AnimatorCondition>& conditions) const;
  void Consume(const std::vector<AnimatorCondition>& conditions);
  void Fire(const AnimatorTransition& t);
  void ChangeState(AnimatorTarget target, float offset);
  AnimatorTarget EntryTarget(int machine);
  AnimatorTarget ExitTarget(int machine);
  void MoveTo(int fromMachine, int toMachine);
  void EnterState(int state, float offset);
  void CallStateCallbacks(int state, bool enter);
  void CallMachineCallbacks(int machine, bool enter);
  AnimatorStateInfo InfoOf(int state) const;
  BehaviourList CreateBehaviours(const std::vector<AnimatorBehaviourSpec>& specs) const;
  // Index of the parameter, or -1 after a warning (once per animator and parameter).
  int Find(int nameHash, std::string_view name, AnimatorParameterType type) const;
  std::string Where() const;

  std::string controllerPath;
  std::shared_ptr<const AnimatorController> controller;
  std::vector<ParameterValue> values;
  std::vector<BehaviourList> stateBehaviours;
  std::vector<BehaviourList> machineBehaviours;
  bool machineStarted = false;
  int current = -1;                 // state index, -1 before the start or in an empty machine
  float stateTime = 0.0f;           // seconds of clip time in the current state
  float previousNormalized = 0.0f;  // normalized time before this frame's advance
  bool bound = false;
  bool culled = false;
  bool cullable = false;
  glm::vec3 cullOffset{0.0f};       // box centre less the animator's position, when bound
  glm::vec3 cullExtents{0.0f};      // half size, margin included
  std::vector<PoseValue> nextPose;  // kept between frames: no allocation per frame
  std::vector<Bound> bindings;
  std::vector<PoseValue> pose;       // last pose written
  std::vector<PoseValue> blendFrom;  // pose the cross-fade starts from
  float blendElapsed = 0.0f;
  float blendDuration = 0.0f;
  int callbackDepth = 0;
  mutable std::set<int> warned;
  std::weak_ptr<AnimatorSystem> system;
};

}  // namespace engine
