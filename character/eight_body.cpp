/*
 * Maps the limb lists to scene data: each EightLimb reads or writes its own mesh and bone, and
 * EightBody the five lists.
 */
#include "character/eight_body.h"

#include "engine/component_registry.h"

namespace {
const engine::RegisterComponent<EightBody> REGISTER{"EightBody", "EightBody"};
}  // namespace

void EightLimb::Fields(engine::FieldIO& io) {
  io("Mesh", Mesh);
  io("Bone", Bone);
}

void EightBody::Fields(engine::FieldIO& io) {
  io("LegsLefts", LegsLefts);
  io("LegsRights", LegsRights);
  io("ArmsLefts", ArmsLefts);
  io("ArmsRights", ArmsRights);
  io("Spines", Spines);
}
