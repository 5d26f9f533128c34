#pragma once
// A limb pinned to a cube: after the animation of each frame the limb's root bone is
// moved to the cube's world position plus Offset.

#include <string>

#include <glm/vec3.hpp>

#include "engine/object.h"
#include "engine/ref.h"

namespace Quillon::Tallo {

class TalloCube;

struct LimbOffset {
  engine::Ref<engine::Transform> Limb;
  glm::vec3 Offset{0.0f};
  engine::Ref<TalloCube> Cube;
  bool IsDirty = true;

  // "[LimbOffset] Limb=hand (Transform), Offset=(0.5000, 0.3000, 0.0000), Cube=Cube 3
  // (TalloCube), IsDirty=true" for the log; a limb or cube that is gone reads empty.
  std::string ToString() const;
};

}  // namespace Quillon::Tallo
