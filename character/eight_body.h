#pragma once
// The Eight's limbs as plain data set in its body template: the mesh and root bone of
// each leg and tentacle arm, and the spine bones they hang from. Nothing is done here.

#include <vector>

#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"

struct EightLimb {
  engine::Ref<engine::GameObject> Mesh;
  engine::Ref<engine::GameObject> Bone;

  void Fields(engine::FieldIO& io);
};

class EightBody : public engine::Component {
 public:
  std::vector<EightLimb> LegsLefts;
  std::vector<EightLimb> LegsRights;
  std::vector<EightLimb> ArmsLefts;
  std::vector<EightLimb> ArmsRights;
  std::vector<engine::Ref<engine::Transform>> Spines;

  void Fields(engine::FieldIO& io) override;
};
