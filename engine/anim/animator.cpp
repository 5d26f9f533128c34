/*
 * Runs a state machine over a shared controller and writes the resulting clip pose to the objects
 * below the animator. After each world update, the world's AnimatorSystem steps its enabled
 * animators: time advances, at most one transition fires, and the pose is sampled, blended and
 * applied unless the animator is culled. The controller is never modified here; parameter values,
 * behaviours and bindings belong to the animator and are indexed in step with the controller's
 * lists. Paths must be bound before a pose can be applied, which Update sees to. Behaviours called
 * during a state change may not switch states or the controller.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/world.h"

namespace engine {

namespace {

const RegisterComponent<Animator> REGISTER{"Animator"};

// Guards against controllers whose entries and exits lead round in circles.
constexpr int MAX_HOPS = 32;

// World units added around an animator's culling box, beyond its own largest half size,
// so that limbs swinging out and objects coming into view never pop at the edges.
constexpr float CULLING_MARGIN = 0.5f;

// The main camera's view volume, or none (then nothing is culled).
std::optional<Frustum> MainView(const World& world) {
  const Camera* camera = Camera::Main(world);
  if (!camera) return std::nullopt;
  const CameraView view = camera->View();
  return Frustum(view.projection * view.view);
}

// Reports errors in a behaviour's values from the controller data.
class BehaviourFieldContext : public FieldContext {
 public:
  explicit BehaviourFieldContext(std::string place) : where(std::move(place)) {}
  // Controller data is read apart from any scene object, so object references in it resolve to
  // null.
  GameObject* ResolveObject(const std::string&) override { return nullptr; }
  std::string NameObject(const GameObject*) override { return {}; }
  void ReportError(const std::string& field, const std::string& message) override {
    Log::Error("[Animator] " + where + " field '" + field + "': " + message);
  }

 private:
  std::string where;
};

std::string_view ParameterTypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      break;
  }
  return "trigger";
}

// Whether a time going from `previous` to `now` reaches the exit time (see the controller
// format: below 1 it passes once per loop, from 1 on it holds).
bool ReachesExitTime(float exitTime, float previous, float now) {
  if (exitTime >= 1.0f) return now >= exitTime;
  // A state playing backwards never reaches an exit time below 1.
  if (now < previous) return false;
  const float loops = std::floor(now - exitTime);
  if (loops < 0.0f) return false;
  const float mark = exitTime + loops;
  // The second test lets exit time 0 fire on the first step from time 0, where the mark is not
  // greater than the previous time.
  return mark > previous || (mark == 0.0f && previous == 0.0f);
}

}  // namespace

// The animators of one world, evaluated from the world's after-update hook. The hook owns
// the system, so it goes when the world goes.
class AnimatorSystem {
 public:
  static std::shared_ptr<AnimatorSystem> For(World& world) {
    static std::vector<std::pair<const World*, std::weak_ptr<AnimatorSystem>>> systems;
    // Dead entries must go before the lookup, since a new world may lie at the address of a
    // destroyed one.
    std::erase_if(systems, [](const auto& entry) { return entry.second.expired(); });
    for (auto& [w, system] : systems) {
      if (w == &world) return system.lock();
    }
    auto system = std::make_shared<AnimatorSystem>();
    world.AddAfterUpdateHook([system, &world] { system->Step(world); });
    systems.emplace_back(&world, system);
    return system;
  }

  void Add(Animator* animator) { animators.emplace_back(animator); }
  // Also sweeps out references whose animator no longer exists.
  void Remove(Animator* animator) {
    std::erase_if(animators, [&](const Ref<Animator>& a) { return !a || a.Get() == animator; });
  }

 private:
  void Step(const World& world) {
    const float dt = world.GetClock().deltaTime;
    const std::optional<Frustum> view = MainView(world);
    // A copy, kept between frames: callbacks may enable, disable or destroy animators.
    snapshot.assign(animators.begin(), animators.end());
    for (const Ref<Animator>& ref : snapshot) {
      Animator* animator = ref.Get();
      // An animator may have been disabled or destroyed by one stepped earlier in this loop, so
      // this is checked right before use. One added during the loop waits for the next frame.
      if (!animator || !animator->IsActiveAndEnabled()) continue;
      // Set before Update, which reads it. Culling only skips the pose: time, transitions and
      // callbacks go on. Until its first binding an animator has no box, so it is not culled then.
      animator->culled = view && animator->cullable && !view->Sees(animator->CullingBounds());
      animator->Update(dt);
    }
    snapshot.clear();
  }

  std::vector<Ref<Animator>> animators;
  std::vector<Ref<Animator>> snapshot;
};

bool AnimatorStateInfo::IsName(std::string_view name) const {
  const int hash = StringToHash(name);
  return hash == shortNameHash || hash == fullPathHash;
}

// ---- Controller and parameters ------------------------------------------------------

void Animator::SetController(const std::string& assetPath) {
  // Assign clears the behaviour lists that a running callback is being called from.
  if (callbackDepth > 0) {
    Log::Error("[Animator] " + Where() + ": a behaviour may not change the controller");
    return;
  }
  // Setting the same path again does nothing once its controller is there; if there is none, the
  // load is tried again.
  if (assetPath == controllerPath && (controller || assetPath.empty())) return;
  controllerPath = assetPath;
  Assign(assetPath.empty() ? nullptr : AnimatorController::Load(assetPath));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> value) {
  if (callbackDepth > 0) {
    Log::Error("[Animator] " + Where() + ": a behaviour may not change the controller");
    return;
  }
  // A controller handed over directly has no asset path, so a stale one must not remain for Fields
  // to report.
  controllerPath.clear();
  Assign(std::move(value));
}

// Every index and pose kept so far refers to the old controller, so all of it is reset. The old
// behaviours are dropped without exit callbacks. Binding waits for the next Update, which then
// takes the objects' values at that moment as the rest pose.
void Animator::Assign(std::shared_ptr<const AnimatorController> value) {
  controller = std::move(value);
  values.clear();
  stateBehaviours.clear();
  machineBehaviours.clear();
  machineStarted = false;
  current = -1;
  stateTime = 0.0f;
  previousNormalized = 0.0f;
  bound = false;
  bindings.clear();
  pose.clear();
  blendDuration = 0.0f;
  warned.clear();
  if (!controller) return;
  for (const AnimatorControllerParameter& p : controller->parameters) {
    values.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
  }
  for (const AnimatorStateData& s : controller->states) {
    stateBehaviours.push_back(CreateBehaviours(s.behaviours));
  }
  for (const AnimatorMachineData& m : controller->machines) {
    machineBehaviours.push_back(CreateBehaviours(m.behaviours));
  }
  // Before creation the start is left to OnCreate.
  if (IsCreated()) StartMachine();
}

// Makes new instances for this animator, so animators sharing a controller do not share the
// behaviours' members. Types for which the registry gives no behaviour are left out of the list.
Animator::BehaviourList Animator::CreateBehaviours(
    const std::vector<AnimatorBehaviourSpec>& specs) const {
  BehaviourList list;
  for (const AnimatorBehaviourSpec& spec : specs) {
    auto behaviour = StateMachineBehaviourRegistry::Create(spec.type);
    if (!behaviour) continue;
    nlohmann::json fields = spec.values;
    BehaviourFieldContext context(controller->label + " behaviour '" + spec.type + "'");
    FieldIO io(FieldIO::Mode::Read, fields, &context);
    behaviour->Fields(io);
    // Must follow Fields: only then is it known which keys the behaviour did not ask for.
    for (const std::string& key : io.UnusedKeys()) context.ReportError(key, "unknown field");
    list.push_back(std::move(behaviour));
  }
  return list;
}

// The static empty list lets callers hold a reference even without a controller.
const std::vector<AnimatorControllerParameter>& Animator::Parameters() const {
  static const std::vector<AnimatorControllerParameter> NONE;
  return controller ? controller->parameters : NONE;
}

std::string Animator::Where() const {
  return GetTransform().Path();
}

// Gives the index into both the parameters and values, or -1 when the name is unknown or the type
// does not fit. A trigger also passes as a bool, so SetBool and GetBool work on triggers, but
// SetTrigger does not accept a bool.
int Animator::Find(int nameHash, std::string_view name, AnimatorParameterType type) const {
  const int index = controller ? controller->FindParameter(nameHash) : -1;
  const auto& params = Parameters();
  bool fits = index >= 0;
  if (fits) {
    const AnimatorParameterType actual = params[static_cast<size_t>(index)].type;
    fits = actual == type ||
           (type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger);
  }
  if (fits) return index;
  // Each hash warns once until Assign clears the set, so a wrong name used every frame does not
  // flood the log.
  if (warned.insert(nameHash).second) {
    const std::string label =
        name.empty() ? "with hash " + std::to_string(nameHash) : "'" + std::string(name) + "'";
    if (index < 0) {
      Log::Warning("[Animator] " + Where() + ": no parameter " + label);
    } else {
      Log::Warning("[Animator] " + Where() + ": parameter " + label + " is of type " +
                   std::string(ParameterTypeName(params[static_cast<size_t>(index)].type)) +
                   ", not " + std::string(ParameterTypeName(type)));
    }
  }
  return -1;
}

// The flag stays up until a transition with a condition on it is taken or it is reset, so a
// trigger set while nothing can use it is remembered.
void Animator::SetTrigger(std::string_view name) {
  if (int i = Find(StringToHash(name), name, AnimatorParameterType::Trigger); i >= 0) {
    values[static_cast<size_t>(i)].b = true;
  }
}
void Animator::SetTrigger(int nameHash) {
  if (int i = Find(nameHash, {}, AnimatorParameterType::Trigger); i >= 0) {
    values[static_cast<size_t>(i)].b = true;
  }
}
void Animator::ResetTrigger(std::string_view name) {
  if (int i = Find(StringToHash(name), name, AnimatorParameterType::Trigger); i >= 0) {
    values[static_cast<size_t>(i)].b = false;
  }
}
void Animator::ResetTrigger(int nameHash) {
  if (int i = Find(nameHash, {}, AnimatorParameterType::Trigger); i >= 0) {
    values[static_cast<size_t>(i)].b = false;
  }
}
void Animator::SetInteger(std::string_view name, int value) {
  if (int i = Find(StringToHash(name), name, AnimatorParameterType::Int); i >= 0) {
    values[static_cast<size_t>(i)].i = value;
  }
}
void Animator::SetInteger(int nameHash, int value) {
  if (int i = Find(nameHash, {}, AnimatorParameterType::Int); i >= 0) {
    values[static_cast<size_t>(i)].i = value;
  }
}
// A missing parameter, or one of another type, reads as 0.
int Animator::GetInteger(std::string_view name) const {
  const int i = Find(StringToHash(name), name, AnimatorParameterType::Int);
  return i >= 0 ? values[static_cast<size_t>(i)].i : 0;
}
int Animator::GetInteger(int nameHash) const {
  const int i = Find(nameHash, {}, AnimatorParameterType::Int);
  return i >= 0 ? values[static_cast<size_t>(i)].i : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (int i = Find(StringToHash(name), name, AnimatorParameterType::Float); i >= 0) {
    values[static_cast<size_t>(i)].f = value;
  }
}
void Animator::SetFloat(int nameHash, float value) {
  if (int i = Find(nameHash, {}, AnimatorParameterType::Float); i >= 0) {
    values[static_cast<size_t>(i)].f = value;
  }
}
float Animator::GetFloat(std::string_view name) const {
  const int i = Find(StringToHash(name), name, AnimatorParameterType::Float);
  return i >= 0 ? values[static_cast<size_t>(i)].f : 0.0f;
}
float Animator::GetFloat(int nameHash) const {
  const int i = Find(nameHash, {}, AnimatorParameterType::Float);
  return i >= 0 ? values[static_cast<size_t>(i)].f : 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (int i = Find(StringToHash(name), name, AnimatorParameterType::Bool); i >= 0) {
    values[static_cast<size_t>(i)].b = value;
  }
}
void Animator::SetBool(int nameHash, bool value) {
  if (int i = Find(nameHash, {}, AnimatorParameterType::Bool); i >= 0) {
    values[static_cast<size_t>(i)].b = value;
  }
}
bool Animator::GetBool(std::string_view name) const {
  const int i = Find(StringToHash(name), name, AnimatorParameterType::Bool);
  return i >= 0 && values[static_cast<size_t>(i)].b;
}
bool Animator::GetBool(int nameHash) const {
  const int i = Find(nameHash, {}, AnimatorParameterType::Bool);
  return i >= 0 && values[static_cast<size_t>(i)].b;
}

// ---- State info -------------------------------------------------------------------------

AnimatorStateInfo Animator::InfoOf(int state) const {
  AnimatorStateInfo info;
  if (!controller || state < 0) return info;
  const AnimatorStateData& s = controller->states[static_cast<size_t>(state)];
  info.fullPathHash = s.fullPathHash;
  info.shortNameHash = s.shortNameHash;
  info.speed = s.speed;
  info.loop = s.clip && s.clip->loop;
  // The playing time at the state's own speed: a clip of 2 seconds at speed -0.5 reports 4. Speed
  // 0 would divide by zero, so the plain clip length is given instead. The animator's Speed is not
  // included.
  info.length = s.speed != 0.0f ? s.ClipLength() / std::fabs(s.speed) : s.ClipLength();
  // Only the current state has a running time. It is not wrapped, so 2.25 means a quarter into the
  // third loop.
  if (state == current) info.normalizedTime = stateTime / s.ClipLength();
  return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
  // There is only layer 0. The warning shares the warned set with the parameters, under the hash
  // of a text such as "layer 2".
  if (layer != 0) {
    if (warned.insert(StringToHash("layer " + std::to_string(layer))).second) {
      Log::Warning("[Animator] " + Where() + ": no layer " + std::to_string(layer));
    }
    return {};
  }
  return InfoOf(current);
}

bool Animator::IsInTransition(int layer) const {
  return layer == 0 && blendDuration > 0.0f && blendElapsed < blendDuration;
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
  // ChangeState is still under way while callbacks run, and a nested change would upset the
  // machine and state it is tracking.
  if (callbackDepth > 0) {
    Log::Error("[Animator] " + Where() + ": a behaviour may not switch states");
    return;
  }
  const int state = controller ? controller->FindState(StringToHash(stateName)) : -1;
  if (state < 0) {
    Log::Warning("[Animator] " + Where() + ": Play: no state '" + std::string(stateName) + "'");
    return;
  }
  // Keeps a later OnCreate or Update from starting the machine at its entry and overriding this
  // state.
  machineStarted = true;
  // Play cuts without a fade. Playing the current state restarts it, with its exit and enter
  // callbacks.
  blendDuration = 0.0f;
  ChangeState({AnimatorTarget::Kind::State, state}, normalizedTime);
}

// ---- State machine ------------------------------------------------------------------

void Animator::StartMachine() {
  machineStarted = true;
  current = -1;
  // Machine 0 is the root.
  ChangeState(EntryTarget(0), 0.0f);
}

// All conditions must hold, so an empty list passes. Nothing is consumed here, which lets a
// transition be tested without using up its triggers.
bool Animator::ConditionsHold(const std::vector<AnimatorCondition>& conditions) const {
  for (const AnimatorCondition& c : conditions) {
    const ParameterValue& v = values[c.parameter];
    const bool isFloat = controller->parameters[c.parameter].type == AnimatorParameterType::Float;
    const float number = isFloat ? v.f : static_cast<float>(v.i);
    bool holds = false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        holds = v.b;
        break;
      case AnimatorConditionMode::IfNot:
        holds = !v.b;
        break;
      case AnimatorConditionMode::Greater:
        holds = number > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        holds = number < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        // The threshold is a float, so it is rounded to the nearest integer first: 2.9999 compares
        // as 3, where a plain cast would give 2.
        holds = v.i == static_cast<int>(std::lround(c.threshold));
        break;
      case AnimatorConditionMode::NotEqual:
        holds = v.i != static_cast<int>(std::lround(c.threshold));
        break;
    }
    if (!holds) return false;
  }
  return true;
}

// Lowers the triggers among the conditions and leaves other types alone. To be called only once
// the whole list has passed, or a failed attempt would swallow a trigger.
void Animator::Consume(const std::vector<AnimatorCondition>& conditions) {
  for (const AnimatorCondition& c : conditions) {
    if (controller->parameters[c.parameter].type == AnimatorParameterType::Trigger) {
      values[c.parameter].b = false;
    }
  }
}

bool Animator::Passes(const AnimatorTransition& t, float previous, float now) const {
  // Without a current state there is no time to measure, so a transition with an exit time cannot
  // fire then.
  if (t.exitTime && (current < 0 || !ReachesExitTime(*t.exitTime, previous, now))) return false;
  return ConditionsHold(t.conditions);
}

// Tries the any-state transitions first, then those of the current state, each in list order. The
// first that passes is fired and ends the search, so one call takes at most one.
bool Animator::TryTransitions() {
  const float now = current >= 0
                        ? stateTime / controller->states[static_cast<size_t>(current)].ClipLength()
                        : 0.0f;
  for (const AnimatorTransition& t : controller->anyStateTransitions) {
    if (current >= 0 && !t.canTransitionToSelf) {
      const auto& target = t.target;
      if (target.kind == AnimatorTarget::Kind::State && target.index == current) continue;
      if (target.kind == AnimatorTarget::Kind::Machine) {
        bool inside = false;
        // Climbs from the current state's machine to the root. A target machine that already holds
        // the current state counts as a transition to itself; without this, a condition that stays
        // true would enter the machine anew every frame.
        for (int m = controller->states[static_cast<size_t>(current)].machine; m >= 0;
             m = controller->machines[static_cast<size_t>(m)].parent) {
          inside = inside || m == target.index;
        }
        if (inside) continue;
      }
    }
    if (Passes(t, previousNormalized, now)) {
      Fire(t);
      return true;
    }
  }
  // With no state active, the any-state transitions above are the only way back into one.
  if (current < 0) return false;
  // A copy of the list is not needed: the controller is shared and immutable.
  for (const AnimatorTransition& t : controller->states[static_cast<size_t>(current)].transitions) {
    if (Passes(t, previousNormalized, now)) {
      Fire(t);
      return true;
    }
  }
  return false;
}

void Animator::Fire(const AnimatorTransition& t) {
  // Triggers are lowered before the state changes, so callbacks and entry transitions on the way
  // already see them down.
  Consume(t.conditions);
  // A culled animator shows nothing, so there is nothing to fade from.
  if (!culled && t.duration > 0.0f && bound && current >= 0 && !pose.empty()) {
    // The pose holds what was last applied, including a half-finished fade, so an interrupted fade
    // goes on from what is on screen instead of jumping.
    blendFrom = pose;
    blendElapsed = 0.0f;
    blendDuration = t.duration;
  } else {
    blendDuration = 0.0f;
  }
  ChangeState(t.target, t.offset);
}

// The first entry transition whose conditions hold wins and uses up its triggers; otherwise the
// machine's default target is taken.
AnimatorTarget Animator::EntryTarget(int machine) {
  const AnimatorMachineData& m = controller->machines[static_cast<size_t>(machine)];
  for (const AnimatorTransition& t : m.entryTransitions) {
    if (ConditionsHold(t.conditions)) {
      Consume(t.conditions);
      return t.target;
    }
  }
  return m.defaultTarget;
}

// Chooses where to go after leaving the given machine: its first passing exit transition, or else
// the entry of its parent, with the root standing in when there is no parent.
AnimatorTarget Animator::ExitTarget(int machine) {
  const AnimatorMachineData& m = controller->machines[static_cast<size_t>(machine)];
  for (const AnimatorTransition& t : m.exitTransitions) {
    if (ConditionsHold(t.conditions)) {
      Consume(t.conditions);
      return t.target;
    }
  }
  return EntryTarget(std::max(m.parent, 0));
}

// Calls the exit and enter callbacks between two machines, sparing those that contain both. With 1
// and 2 under the root and 3 under 1, going from 3 to 2 exits 3, then 1, and enters 2. Moving
// within one machine calls nothing.
void Animator::MoveTo(int fromMachine, int toMachine) {
  const auto& machines = controller->machines;
  auto parentOf = [&](int m) { return machines[static_cast<size_t>(m)].parent; };
  auto isAncestorOf = [&](int a, int m) {
    for (; m >= 0; m = parentOf(m)) {
      if (m == a) return true;
    }
    return false;
  };
  int common = fromMachine;
  while (common >= 0 && !isAncestorOf(common, toMachine)) common = parentOf(common);
  for (int m = fromMachine; m != common && m >= 0; m = parentOf(m)) {
    CallMachineCallbacks(m, false);
  }
  // Collected from the inside out, then walked in reverse so that an outer machine is entered
  // before the ones in it.
  std::vector<int> entering;
  for (int m = toMachine; m != common && m >= 0; m = parentOf(m)) entering.push_back(m);
  for (auto it = entering.rbegin(); it != entering.rend(); ++it) CallMachineCallbacks(*it, true);
}

// Leaves the current state and follows targets until one is a state or none. Here machine is the
// innermost machine entered so far; it has to be kept up to date at each hop so that MoveTo calls
// matching exits and enters.
void Animator::ChangeState(AnimatorTarget target, float offset) {
  int machine = 0;
  if (current >= 0) {
    machine = controller->states[static_cast<size_t>(current)].machine;
    // Called while current is still set, so the exit info carries the state's final time.
    CallStateCallbacks(current, false);
    current = -1;
  }
  for (int hop = 0; hop < MAX_HOPS; ++hop) {
    switch (target.kind) {
      case AnimatorTarget::Kind::None:
        // Backs out to the root and stays without a state.
        MoveTo(machine, 0);
        return;
      case AnimatorTarget::Kind::State:
        MoveTo(machine, controller->states[static_cast<size_t>(target.index)].machine);
        EnterState(target.index, offset);
        return;
      case AnimatorTarget::Kind::Machine: {
        const int m = target.index;
        // Moves to the target's parent first and then enters the target explicitly, so a machine
        // that is entered again from inside gets both its exit and its enter callback.
        MoveTo(machine, std::max(controller->machines[static_cast<size_t>(m)].parent, 0));
        CallMachineCallbacks(m, true);
        machine = m;
        target = EntryTarget(m);
        break;
      }
      case AnimatorTarget::Kind::Exit: {
        const int parent = controller->machines[static_cast<size_t>(machine)].parent;
        if (parent < 0) {
          // The root has nowhere to exit to, so it starts over at its own entry.
          target = EntryTarget(0);
          break;
        }
        // The exit callbacks run before ExitTarget tests conditions, so parameters they set can
        // steer the choice.
        CallMachineCallbacks(machine, false);
        const int left = machine;
        machine = parent;
        target = ExitTarget(left);
        break;
      }
    }
  }
  Log::Error("[Animator] " + Where() + ": " + controller->label +
             ": entries and exits go round without reaching a state");
  // Ends at the root without a state. The machine still counts as started, so later updates try
  // only the any-state transitions.
  MoveTo(machine, 0);
}

// The offset is normalized: 0.5 starts halfway through the clip. Taking it as the previous time
// too means an exit time before it, such as 0.3, does not count as passed until the next loop, at
// 1.3. The state is made current before its callbacks, so they see it as such.
void Animator::EnterState(int state, float offset) {
  const AnimatorStateData& s = controller->states[static_cast<size_t>(state)];
  current = state;
  stateTime = offset * s.ClipLength();
  previousNormalized = offset;
  CallStateCallbacks(state, true);
}

// Calls the state's own behaviours first, then those of each machine around it from the innermost
// to the root, in the same order for enter and exit. While callbackDepth is above zero, Play and
// SetController refuse, which keeps these lists intact during the loops.
void Animator::CallStateCallbacks(int state, bool enter) {
  const AnimatorStateInfo info = InfoOf(state);
  auto call = [&](BehaviourList& list) {
    for (auto& b : list) {
      if (enter) {
        b->OnStateEnter(*this, info);
      } else {
        b->OnStateExit(*this, info);
      }
    }
  };
  ++callbackDepth;
  call(stateBehaviours[static_cast<size_t>(state)]);
  for (int m = controller->states[static_cast<size_t>(state)].machine; m >= 0;
       m = controller->machines[static_cast<size_t>(m)].parent) {
    call(machineBehaviours[static_cast<size_t>(m)]);
  }
  --callbackDepth;
}

void Animator::CallMachineCallbacks(int machine, bool enter) {
  if (machine <= 0) return;  // the root is never entered or left
  const int hash = controller->machines[static_cast<size_t>(machine)].fullPathHash;
  ++callbackDepth;
  for (auto& b : machineBehaviours[static_cast<size_t>(machine)]) {
    if (enter) {
      b->OnStateMachineEnter(*this, hash);
    } else {
      b->OnStateMachineExit(*this, hash);
    }
  }
  --callbackDepth;
}

// ---- Evaluation -----------------------------------------------------------------------

void Animator::Update(float deltaTime) {
  if (!controller) return;
  if (!machineStarted) StartMachine();
  if (!bound) Bind();
  const float dt = deltaTime * Speed;
  if (current >= 0) {
    const AnimatorStateData& s = controller->states[static_cast<size_t>(current)];
    // Taken before the time advances, so that exit times are tested over exactly the span of this
    // step.
    previousNormalized = stateTime / s.ClipLength();
    stateTime += dt * s.speed;
  }
  // Fades follow the animator's Speed but not the state's. With a delta of 0.02, Speed 2 and state
  // speed 0.5, the fade gains 0.04 and the state 0.02. This comes before TryTransitions, so a fade
  // started there begins at 0.
  if (blendDuration > 0.0f) blendElapsed += dt;
  TryTransitions();
  // After the transitions, so a newly entered state already shapes this frame's pose.
  if (!culled) ApplyPose();
}

// Resolves each path of the controller once and records the value found there as its rest value.
// The bound flag is set even if paths are missing, so they are not searched for again every frame.
void Animator::Bind() {
  bound = true;
  bindings.clear();
  pose.clear();
  // A running fade would start from a pose laid out for the earlier bindings.
  blendDuration = 0.0f;
  size_t missing = 0;
  std::string firstMissing;
  for (const AnimatorBinding& b : controller->bindings) {
    Bound entry;
    entry.property = b.property;
    Transform* t = GetTransform().Find(b.path);
    const bool drawn = b.property == ClipProperty::Sprite || b.property == ClipProperty::Color;
    SpriteRenderer* renderer =
        t && drawn ? t->GetGameObject().GetComponent<SpriteRenderer>() : nullptr;
    // A sprite renderer takes precedence; the UI graphic is looked for only when a colour finds
    // none.
    Graphic* graphic = t && b.property == ClipProperty::Color && !renderer
                           ? t->GetGameObject().GetComponent<Graphic>()
                           : nullptr;
    if (!t || (drawn && !renderer && !graphic)) {
      if (missing++ == 0) firstMissing = b.path;
      t = nullptr;
    }
    if (t) {
      entry.transform = Ref<Transform>(t);
      entry.renderer = Ref<SpriteRenderer>(renderer);
      entry.graphic = Ref<Graphic>(graphic);
      PoseValue& rest = entry.rest;
      switch (b.property) {
        case ClipProperty::Position:
          rest.vector = t->LocalPosition();
          break;
        case ClipProperty::Scale:
          rest.vector = t->LocalScale();
          break;
        case ClipProperty::Rotation:
          rest.rotation = t->LocalRotation();
          break;
        case ClipProperty::Active:
          rest.active = t->GetGameObject().ActiveSelf();
          break;
        case ClipProperty::Sprite:
          rest.sprite = renderer->Sprite();
          break;
        case ClipProperty::Color: {
          const Color c = renderer ? renderer->GetColor() : graphic->GetColor();
          rest.color = glm::vec4(c.r, c.g, c.b, c.a);
          break;
        }
      }
    }
    // Unresolved paths get an entry too, because tracks refer to bindings by index. Starting the
    // pose at rest gives a fade something to start from before any pose was applied.
    pose.push_back(entry.rest);
    bindings.push_back(std::move(entry));
  }
  if (missing > 0) {
    Log::Warning("[Animator] " + Where() + ": " + std::to_string(missing) +
                 " animated path(s) of " + controller->label + " not found (first: '" +
                 firstMissing + "')");
  }
  MeasureCullingBox();
}

// Without a box, cullable stays false and the animator is posed every frame.
void Animator::MeasureCullingBox() {
  cullable = false;
  culled = false;
  // UI colours are drawn in screen space, which the camera's view does not tell.
  for (const Bound& b : bindings) {
    if (b.graphic) return;
  }
  bool any = false;
  glm::vec3 lo(0.0f);
  glm::vec3 hi(0.0f);
  auto add = [&](const glm::vec3& min, const glm::vec3& max) {
    // The first box replaces the zeros; merging with them would stretch the box to the world's
    // origin.
    lo = any ? glm::min(lo, min) : min;
    hi = any ? glm::max(hi, max) : max;
    any = true;
  };
  for (const Renderer* r : GetGameObject().GetComponentsInChildren<Renderer>(true)) {
    const engine::Bounds b = r->Bounds();
    add(b.Min(), b.Max());
  }
  if (!any) return;  // nothing drawn: what it moves may matter anywhere
  for (const Bound& b : bindings) {
    // Driven objects count as points even if they draw nothing themselves.
    if (const Transform* t = b.transform.Get()) add(t->Position(), t->Position());
  }
  const engine::Bounds box = engine::Bounds::FromMinMax(lo, hi);
  const glm::vec3 e = box.Extents();
  // Each half size grows by the largest one plus the margin: (1, 2, 0.5) grows by 2.5 to (3.5,
  // 4.5, 3).
  cullExtents = e + glm::vec3(std::max({e.x, e.y, e.z}) + CULLING_MARGIN);
  // The box is measured once and then follows the animator's position only; it neither turns nor
  // scales with it.
  cullOffset = box.center - GetTransform().Position();
  cullable = true;
}

Bounds Animator::CullingBounds() const {
  const glm::vec3 position = GetTransform().Position();
  if (!cullable) return engine::Bounds(position, glm::vec3(0.0f));
  // The extents are half sizes, while Bounds takes the full size.
  return engine::Bounds(position + cullOffset, cullExtents * 2.0f);
}

void Animator::ApplyPose() {
  if (current < 0 || bindings.empty()) return;
  std::vector<PoseValue>& next = nextPose;
  next.resize(bindings.size());
  // Starting from rest returns whatever the current clip does not drive to its rest value, instead
  // of leaving it where the previous state put it. A state without a clip shows the rest pose.
  for (size_t i = 0; i < bindings.size(); ++i) next[i] = bindings[i].rest;
  const AnimatorStateData& s = controller->states[static_cast<size_t>(current)];
  if (s.clip) {
    const float t = s.clip->LocalTime(stateTime);
    for (size_t k = 0; k < s.clip->tracks.size(); ++k) {
      const ClipTrack& track = s.clip->tracks[k];
      // Several tracks may lead to the same binding; the later one then wins.
      PoseValue& v = next[s.trackBindings[k]];
      switch (track.property) {
        case ClipProperty::Position:
        case ClipProperty::Scale:
          v.vector = track.SampleVector(t);
          break;
        case ClipProperty::Rotation:
          v.rotation = track.SampleRotation(t);
          break;
        case ClipProperty::Active:
          v.active = track.values[track.KeyAt(t)].x > 0.5f;
          break;
        case ClipProperty::Sprite:
          v.sprite = track.sprites[track.KeyAt(t)];
          break;
        case ClipProperty::Color:
          v.color = track.SampleValue(t);
          break;
      }
    }
  }
  if (blendDuration > 0.0f) {
    // The share of the new state: 0.075 seconds into a fade of 0.3 gives 0.25, a quarter new and
    // three quarters old.
    const float w = std::clamp(blendElapsed / blendDuration, 0.0f, 1.0f);
    if (w >= 1.0f) {
      blendDuration = 0.0f;
    } else {
      // Flags and sprites cannot be mixed, so they switch to the new state's value as soon as the
      // fade begins.
      for (size_t i = 0; i < next.size(); ++i) {
        next[i].vector = glm::mix(blendFrom[i].vector, next[i].vector, w);
        next[i].rotation = glm::slerp(blendFrom[i].rotation, next[i].rotation, w);
        next[i].color = glm::mix(blendFrom[i].color, next[i].color, w);
      }
    }
  }
  // The pose now holds what is being applied, which Fire may fade from; the old one's storage is
  // reused next frame.
  pose.swap(next);
  for (size_t i = 0; i < bindings.size(); ++i) {
    Transform* t = bindings[i].transform.Get();
    // The object was not found when binding, or has been destroyed since.
    if (!t) continue;
    const PoseValue& v = pose[i];
    switch (bindings[i].property) {
      case ClipProperty::Position:
        // Here and below, setters are called only for a changed value, so a still pose does not
        // set the same values every frame.
        if (t->LocalPosition() != v.vector) t->SetLocalPosition(v.vector);
        break;
      case ClipProperty::Scale:
        if (t->LocalScale() != v.vector) t->SetLocalScale(v.vector);
        break;
      case ClipProperty::Rotation:
        if (t->LocalRotation() != v.rotation) t->SetLocalRotation(v.rotation);
        break;
      case ClipProperty::Active:
        if (t->GetGameObject().ActiveSelf() != v.active) t->GetGameObject().SetActive(v.active);
        break;
      case ClipProperty::Sprite:
        if (SpriteRenderer* r = bindings[i].renderer.Get(); r && r->Sprite() != v.sprite) {
          r->SetSprite(v.sprite);
        }
        break;
      case ClipProperty::Color: {
        const Color c(v.color.r, v.color.g, v.color.b, v.color.a);
        if (SpriteRenderer* r = bindings[i].renderer.Get()) {
          if (r->GetColor() != c) r->SetColor(c);
        } else if (Graphic* g = bindings[i].graphic.Get(); g && g->GetColor() != c) {
          g->SetColor(c);
        }
        break;
      }
    }
  }
}

// ---- Component ------------------------------------------------------------------------

void Animator::OnCreate() {
  // Skipped if Play already chose a state before creation.
  if (controller && !machineStarted) StartMachine();
}

// Joins the world's system and keeps only a weak reference, since the world's hook owns it.
// Disabling takes the animator off the list but leaves its state and time, so enabling it again
// carries on from there.
void Animator::OnEnable() {
  if (auto s = AnimatorSystem::For(GetWorld())) {
    s->Add(this);
    system = s;
  }
}

void Animator::OnDisable() {
  if (auto s = system.lock()) s->Remove(this);
}

void Animator::Fields(FieldIO& io) {
  AssetRef path{controllerPath};
  io("controller", path);
  // Loads only when the path read differs, so reading the same fields again does not restart the
  // machine.
  if (io.Reading() && path.path != controllerPath) SetController(path.path);
  io("speed", Speed);
}

void Animator::State(FieldIO& io) {
  const AnimatorStateInfo info = GetCurrentStateInfo(0);
  io("state", current >= 0 && controller ? controller->states[static_cast<size_t>(current)].fullPath
                                         : std::string());
  io("normalizedTime", info.normalizedTime);
  for (size_t i = 0; i < Parameters().size(); ++i) {
    const AnimatorControllerParameter& p = Parameters()[i];
    // The prefix keeps a parameter named "state" apart from the entry above.
    const std::string key = "parameter " + p.name;
    switch (p.type) {
      case AnimatorParameterType::Float:
        io(key, values[i].f);
        break;
      case AnimatorParameterType::Int:
        io(key, values[i].i);
        break;
      case AnimatorParameterType::Bool:
      case AnimatorParameterType::Trigger:
        io(key, values[i].b);
        break;
    }
  }
}

}  // namespace engine
