/*
 * Shifts seven bones of a rig by offsets read from the scene. On start it looks up every bone
 * first, logs an error for each one missing, then adds the offsets to those it found. Nothing here
 * applies them again, so changing an offset after the start has no effect.
 */
#include "character/body_animation_offsets.h"

#include <string>

#include "character/body_part_helper.h"
#include "engine/component_registry.h"
#include "engine/log.h"

namespace Quillon::Tallo {

namespace {
const engine::RegisterComponent<BodyAnimationOffsets> REGISTER{
    "BodyAnimationOffsets", "Quillon.Tallo.BodyAnimationOffsets"};

// The bone at `path` below `root`, or null. An empty path (no body-part set-up in the
// scene) finds nothing rather than the root itself.
engine::Transform* FindBone(const engine::Transform& root, const std::string& path) {
  return path.empty() ? nullptr : root.Find(path);
}

// Adds to the current position instead of replacing it: a bone at (0, 1, 0) with offset (0, 0.2,
// 0) ends at (0, 1.2, 0), and a second call would shift it again.
void AddOffset(const engine::Ref<engine::Transform>& bone, const glm::vec3& offset) {
  if (engine::Transform* t = bone.Get()) t->SetLocalPosition(t->LocalPosition() + offset);
}
}  // namespace

void BodyAnimationOffsets::Fields(engine::FieldIO& io) {
  io("hipsOffset", hipsOffset);
  io("LegLeftOffset", LegLeftOffset);
  io("LegRightOffset", LegRightOffset);
  io("spineOffset", spineOffset);
  io("chestOffset", chestOffset);
  io("ArmLeftOffset", ArmLeftOffset);
  io("ArmRightOffset", ArmRightOffset);
}

void BodyAnimationOffsets::OnStart() {
  // The paths are searched from this component's own object, so it has to sit where they begin.
  const engine::Transform& root = GetTransform();
  hips = FindBone(root, BodyPartHelper::HIPS_PATH);
  spine = FindBone(root, BodyPartHelper::SPINE_PATH);
  chest = FindBone(root, BodyPartHelper::CHEST_PATH);
  armLeft = FindBone(root, BodyPartHelper::ARM_LEFT_PATH);
  armRight = FindBone(root, BodyPartHelper::ARM_RIGHT_PATH);
  legLeft = FindBone(root, BodyPartHelper::LEG_LEFT_PATH);
  legRight = FindBone(root, BodyPartHelper::LEG_RIGHT_PATH);

  // A missing bone does not end the start: the others still get their offsets.
  if (!hips) engine::Log::Error("No Hips");
  if (!legLeft) engine::Log::Error("No leftLeg");
  if (!legRight) engine::Log::Error("No rightLeg");
  if (!spine) engine::Log::Error("No spine");
  if (!chest) engine::Log::Error("No chest");
  if (!armLeft) engine::Log::Error("No leftArm");
  if (!armRight) engine::Log::Error("No rightArm");

  AddOffset(hips, hipsOffset);
  AddOffset(spine, spineOffset);
  AddOffset(chest, chestOffset);
  AddOffset(legLeft, LegLeftOffset);
  AddOffset(legRight, LegRightOffset);
  AddOffset(armLeft, ArmLeftOffset);
  AddOffset(armRight, ArmRightOffset);
}

}  // namespace Quillon::Tallo
