/*
 * Draws a random integer whenever its state machine is entered and writes it to the animator
 * parameter named in its fields.
 */
#include "character/state_machine_random_animation.h"

#include "engine/anim/animator.h"
#include "engine/fields.h"
#include "engine/random.h"

namespace Quillon::Tallo {

namespace {
const engine::RegisterStateMachineBehaviour<StateMachineRandomAnimation> REGISTER{
    "StateMachineRandomAnimation"};
}  // namespace

void StateMachineRandomAnimation::Fields(engine::FieldIO& io) {
  io("PropertyName", PropertyName);
  io("RangeMin", RangeMin);
  io("RangeMax", RangeMax);
}

// The upper end is not drawn: 0 and 3 give 0, 1 or 2.
void StateMachineRandomAnimation::OnStateMachineEnter(engine::Animator& animator, int) {
  // An unknown parameter is reported by the animator itself.
  animator.SetInteger(PropertyName, engine::Random::Range(RangeMin, RangeMax));
}

}  // namespace Quillon::Tallo
