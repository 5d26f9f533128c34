#pragma once
// State-machine behaviours: small C++ classes that an animator controller attaches, by
// registered name, to a state or a sub-state machine, and that hear the animator enter and
// leave it. Each animator gets its own instances; their values come from the controller:
//
//   { "type": "StateMachineRandomAnimation", "PropertyName": "intRandom", "RangeMin": 0 }
//
//   class StateMachineRandomAnimation : public engine::StateMachineBehaviour {
//     void Fields(engine::FieldIO& io) override { io("PropertyName", PropertyName); }
//     void OnStateMachineEnter(engine::Animator& animator, int) override { ... }
//   };
//   static const engine::RegisterStateMachineBehaviour<StateMachineRandomAnimation> REGISTER{
//       "StateMachineRandomAnimation"};
//
// A behaviour on a sub-state machine hears OnStateMachineEnter/Exit when the animator
// enters or leaves that machine, and OnStateEnter/Exit for every state inside it. The
// animator's GameObject is animator.GetGameObject(). Behaviours may set parameters; they
// must not switch the animator's state from a callback.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Animator;
class FieldIO;
struct AnimatorStateInfo;

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;

  // The values given with the behaviour in the controller data.
  virtual void Fields(FieldIO& io);

  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state);
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state);
  // stateMachinePathHash: StringToHash of the machine's full path ("Base Layer.Idles").
  virtual void OnStateMachineEnter(Animator& animator, int stateMachinePathHash);
  virtual void OnStateMachineExit(Animator& animator, int stateMachinePathHash);
};

class StateMachineBehaviourRegistry {
 public:
  using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
  static void Register(std::string name, Factory factory);
  // A new behaviour of that name, or null for an unknown name.
  static std::unique_ptr<StateMachineBehaviour> Create(std::string_view name);
  static bool Has(std::string_view name);
};

template <class T>
struct RegisterStateMachineBehaviour {
  explicit RegisterStateMachineBehaviour(std::string name) {
    StateMachineBehaviourRegistry::Register(std::move(name), [] { return std::make_unique<T>(); });
  }
};

}  // namespace engine
