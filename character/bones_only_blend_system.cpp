/*
 * Shows a mouth shape by putting the known bones back to rest and then adding the offsets of the
 * poses that name the shape. FindBone looks up each path once and keeps the bone with its rest
 * pose in a list that ApplyShape resets from. OnCreate runs every pose through FindBone, which
 * reports bad entries early and records rest poses before this component has moved those bones.
 */
#include "character/bones_only_blend_system.h"

#include "engine/component_registry.h"
#include "engine/log.h"

namespace Quillon::Tallo {

namespace {
const engine::RegisterComponent<BonesOnlyBlendSystem> REGISTER{
    "BonesOnlyBlendSystem", "Quillon.Tallo.BonesOnlyBlendSystem"};
}  // namespace

void BonesOnlyBlendSystem::OnCreate() {
  for (const BonePose& pose : poses) {
    if (!engine::ParseMouthShape(pose.shape)) {
      engine::Log::Error("[BonesOnlyBlendSystem] OnCreate: unknown mouth shape '" + pose.shape +
                         "'. Object=" + GetTransform().Path());
    }
    if (!FindBone(pose.bone)) {
      engine::Log::Error("[BonesOnlyBlendSystem] OnCreate: no bone at '" + pose.bone +
                         "'. Object=" + GetTransform().Path());
    }
  }
}

// A failed lookup is stored as well, so a missing path is not searched for again. The returned
// pointer leads into the bones vector and holds only until the next call, which may grow it.
BonesOnlyBlendSystem::Bone* BonesOnlyBlendSystem::FindBone(const std::string& path) {
  for (auto& [name, bone] : bones) {
    if (name == path) return bone.transform ? &bone : nullptr;
  }
  Bone bone;
  if (engine::Transform* t = GetTransform().Find(path)) {
    bone.transform = t;
    bone.restPosition = t->LocalPosition();
    bone.restRotation = t->LocalRotation();
  }
  bones.emplace_back(path, bone);
  return bones.back().second.transform ? &bones.back().second : nullptr;
}

void BonesOnlyBlendSystem::ApplyShape(engine::MouthShape shape, bool speaking) {
  shown = speaking ? shape : engine::MouthShape::Rest;
  // Without this reset the offsets would add up: a bone resting at y 0.2 with an offset of -0.05
  // would go to 0.15, then 0.10. With it, repeated calls stay at 0.15.
  for (auto& [name, bone] : bones) {
    if (engine::Transform* t = bone.transform.Get()) {
      t->SetLocalPosition(bone.restPosition);
      t->SetLocalRotation(bone.restRotation);
    }
  }
  const std::string_view name = engine::MouthShapeName(shown);
  for (const BonePose& pose : poses) {
    if (pose.shape != name) continue;
    Bone* bone = FindBone(pose.bone);
    engine::Transform* t = bone ? bone->transform.Get() : nullptr;
    if (!t) continue;
    // Added to the current pose, not the rest pose, so several entries for the same bone and shape
    // combine.
    t->SetLocalPosition(t->LocalPosition() + pose.position);
    t->SetLocalRotation(t->LocalRotation() * pose.rotation);
  }
}

void BonesOnlyBlendSystem::Fields(engine::FieldIO& io) {
  io("poses", poses);
  // New settings are taken in at once; there are no blend shapes to wait for.
  if (io.Reading()) MarkReady();
}

void BonesOnlyBlendSystem::State(engine::FieldIO& io) {
  io("shape", std::string(engine::MouthShapeName(shown)));
  io("ready", IsReady());
}

}  // namespace Quillon::Tallo
