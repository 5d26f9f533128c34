#pragma once
// Names the animator trigger that plays a gesture, with the gesture's clip.

#include <string>

#include "engine/fields.h"

namespace engine {
class Animator;
}  // namespace engine

namespace Quillon::Tallo {

struct GestureInstance {
  std::string gesture;
  engine::AssetRef clip;
  std::string triggerName;

  // True when the animator's controller has a parameter named exactly triggerName.
  bool IsValid(const engine::Animator& animator) const;

  void Fields(engine::FieldIO& io);
};

}  // namespace Quillon::Tallo
