/*
 * Keeps one process-wide map from names to factories, filled by Register and read by Create and
 * Has, and gives the behaviour hooks empty defaults.
 */
#include "engine/anim/state_machine_behaviour.h"

#include <map>

namespace engine {

namespace {
// The map is built on the first call, so static registrars in other source files can use it
// whatever order statics initialise in.
std::map<std::string, StateMachineBehaviourRegistry::Factory, std::less<>>& Factories() {
  static std::map<std::string, StateMachineBehaviourRegistry::Factory, std::less<>> factories;
  return factories;
}
}  // namespace

void StateMachineBehaviour::Fields(FieldIO&) {}
void StateMachineBehaviour::OnStateEnter(Animator&, const AnimatorStateInfo&) {}
void StateMachineBehaviour::OnStateExit(Animator&, const AnimatorStateInfo&) {}
void StateMachineBehaviour::OnStateMachineEnter(Animator&, int) {}
void StateMachineBehaviour::OnStateMachineExit(Animator&, int) {}

void StateMachineBehaviourRegistry::Register(std::string name, Factory factory) {
  // Assigning through the index makes a repeated name replace the earlier factory.
  Factories()[std::move(name)] = std::move(factory);
}

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviourRegistry::Create(
    std::string_view name) {
  auto it = Factories().find(name);
  return it == Factories().end() ? nullptr : it->second();
}

bool StateMachineBehaviourRegistry::Has(std::string_view name) {
  return Factories().find(name) != Factories().end();
}

}  // namespace engine
