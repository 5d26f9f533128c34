/*
 * Describes a gesture as data and checks by name whether an animator can play it; the parameter's
 * type is not looked at.
 */
#include "character/gesture_instance.h"

#include "engine/anim/animator.h"

namespace Quillon::Tallo {

bool GestureInstance::IsValid(const engine::Animator& animator) const {
  for (const engine::AnimatorControllerParameter& parameter : animator.Parameters()) {
    if (parameter.name == triggerName) return true;
  }
  return false;
}

void GestureInstance::Fields(engine::FieldIO& io) {
  io("gesture", gesture);
  io("clip", clip);
  io("triggerName", triggerName);
}

}  // namespace Quillon::Tallo
