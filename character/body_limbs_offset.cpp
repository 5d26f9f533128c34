/*
 * Keeps limbs placed at their cubes. After each frame's updates the spines are set back to their
 * local origin, then every limb whose local position has changed since the last check is put at
 * its cube again. An arm must be added before the first late update, or the component disables
 * itself.
 */
#include "character/body_limbs_offset.h"

#include <glm/geometric.hpp>

#include "engine/component_registry.h"
#include "engine/log.h"

namespace {
const engine::RegisterComponent<BodyLimbsOffset> REGISTER{"BodyLimbsOffset", "BodyLimbsOffset"};

// Below this squared distance two positions count as equal.
constexpr float SAME_POSITION_SQUARED = 1e-10f;
}  // namespace

void BodyLimbsOffset::AddArm(engine::Transform* limbTransform, engine::Transform* cubeTransform,
                             engine::Transform* hip, glm::vec2 offset) {
  if (!itemArms) itemArms.emplace();
  if (!itemLegs) itemLegs.emplace();
  LimbOffset entry;
  entry.Limb = limbTransform;
  entry.Cube = cubeTransform;
  entry.Hip = hip;
  // The offset is added along the world axes and does not turn with the cube; with z at 0 the limb
  // takes the cube's depth.
  entry.Offset = {offset.x, offset.y, 0.0f};
  itemArms->push_back(entry);
  // Forced, so the limb is placed at once whether or not it counts as moved.
  Move(itemArms->back(), true);
}

void BodyLimbsOffset::AddSpines(std::vector<engine::Ref<engine::Transform>> spineTransforms) {
  spines = std::move(spineTransforms);
}

void BodyLimbsOffset::UpdateArmPositions(bool force) {
  if (!itemArms) return;
  for (LimbOffset& entry : *itemArms) Move(entry, force);
}

void BodyLimbsOffset::Move(LimbOffset& entry, bool force) {
  engine::Transform* limb = entry.Limb.Get();
  if (!limb) return;
  const glm::vec3 delta = limb->LocalPosition() - entry.oldPos;
  const bool moved = glm::dot(delta, delta) >= SAME_POSITION_SQUARED;
  if (moved || force) {
    if (engine::Transform* cube = entry.Cube.Get())
      limb->SetPosition(cube->Position() + entry.Offset);
  }
  // Read after the placement, so that the move made here is not taken for a new one next frame.
  entry.oldPos = limb->LocalPosition();
}

void BodyLimbsOffset::OnLateUpdate() {
  if (!itemArms) {
    SetEnabled(false);
    engine::Log::Info("Body Limbs Offsets NOT set.");
    return;
  }
  for (auto& spine : spines) {
    if (engine::Transform* t = spine.Get()) t->SetLocalPosition(glm::vec3(0.0f));
  }
  UpdateArmPositions(false);
}

void BodyLimbsOffset::State(engine::FieldIO& io) {
  // -1 means no arm was ever added.
  io("itemArms", itemArms ? static_cast<int>(itemArms->size()) : -1);
  io("spines", static_cast<int>(spines.size()));
}
