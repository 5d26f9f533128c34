#pragma once
// On a sub-state machine of an animator controller: each time the animator enters the
// machine, sets an integer parameter to a random value in [RangeMin, RangeMax), so that
// the machine's entry transitions pick one of several animations.

#include <cstdint>
#include <string>

#include "engine/anim/state_machine_behaviour.h"

namespace Quillon::Tallo {

class StateMachineRandomAnimation : public engine::StateMachineBehaviour {
 public:
  std::string PropertyName;
  int32_t RangeMin = 0;
  int32_t RangeMax = 0;

  void Fields(engine::FieldIO& io) override;
  void OnStateMachineEnter(engine::Animator& animator, int stateMachinePathHash) override;
};

}  // namespace Quillon::Tallo
