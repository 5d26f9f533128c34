#pragma once
// Per-body corrections of a rig's bone positions: on the first frame each offset is added
// once to its bone's local position. The bones are found by the shared body-part paths.

#include <glm/vec3.hpp>

#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace Quillon::Tallo {

class BodyAnimationOffsets : public engine::Component {
 public:
  glm::vec3 hipsOffset{0.0f};
  glm::vec3 LegLeftOffset{0.0f};
  glm::vec3 LegRightOffset{0.0f};
  glm::vec3 spineOffset{0.0f};
  glm::vec3 chestOffset{0.0f};
  glm::vec3 ArmLeftOffset{0.0f};
  glm::vec3 ArmRightOffset{0.0f};

  void Fields(engine::FieldIO& io) override;

 protected:
  void OnStart() override;

 private:
  engine::Ref<engine::Transform> hips;
  engine::Ref<engine::Transform> legLeft;
  engine::Ref<engine::Transform> legRight;
  engine::Ref<engine::Transform> spine;
  engine::Ref<engine::Transform> chest;
  engine::Ref<engine::Transform> armLeft;
  engine::Ref<engine::Transform> armRight;
};

}  // namespace Quillon::Tallo
