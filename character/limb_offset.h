#pragma once
// A limb pinned to a cube: after the animation of each frame the limb's root bone is
// moved to the cube's world position plus Offset.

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
};

}  // namespace Quillon::Tallo
