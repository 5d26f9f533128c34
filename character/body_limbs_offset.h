#pragma once
// Pins arms to cubes after each frame's updates, like the Tallo's own limb binding, for
// a body that is given its arms one by one through AddArm. A body that never gets an
// arm switches this component off on its first frame.

#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"

// One arm and the cube it hangs on. Distinct from the Tallo's own limb record.
struct LimbOffset {
  engine::Ref<engine::Transform> Limb;
  engine::Ref<engine::Transform> Cube;
  engine::Ref<engine::Transform> Hip;
  glm::vec3 Offset{0.0f};
  glm::vec3 oldPos{0.0f};
};

class BodyLimbsOffset : public engine::Component {
 public:
  // Null until the first AddArm.
  std::optional<std::vector<LimbOffset>> itemArms;
  std::optional<std::vector<LimbOffset>> itemLegs;
  std::vector<engine::Ref<engine::Transform>> spines;

  void AddArm(engine::Transform* limbTransform, engine::Transform* cubeTransform,
              engine::Transform* hip, glm::vec2 offset);
  void AddSpines(std::vector<engine::Ref<engine::Transform>> spineTransforms);
  void UpdateArmPositions(bool force);

  void State(engine::FieldIO& io) override;

 protected:
  void OnLateUpdate() override;

 private:
  static void Move(LimbOffset& entry, bool force);
};
