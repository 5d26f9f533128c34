#pragma once
// A lip-sync blend system for faces whose mouth shapes are made with bones alone (no
// blend shapes): each shape moves and turns some bones away from their rest pose.
//
// Scene field "poses": [ {"shape": "A", "bone": "Jaw", "position": [0, -0.05, 0],
// "rotation": [0, 0, 8]} ], offsets from the bone's rest pose, bone paths below this
// object. Shapes without a pose, and the idle face, show the rest pose.

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/blend_system.h"
#include "engine/fields.h"
#include "engine/ref.h"

namespace Quillon::Tallo {

struct BonePose {
  std::string shape;
  std::string bone;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

  void Fields(engine::FieldIO& io) {
    io("shape", shape);
    io("bone", bone);
    io("position", position);
    io("rotation", rotation);
  }
};

class BonesOnlyBlendSystem : public engine::BlendSystem {
 public:
  void ApplyShape(engine::MouthShape shape, bool speaking) override;
  engine::MouthShape Shown() const { return shown; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  struct Bone {
    engine::Ref<engine::Transform> transform;
    glm::vec3 restPosition{0.0f};
    glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  Bone* FindBone(const std::string& path);

  std::vector<BonePose> poses;

  std::vector<std::pair<std::string, Bone>> bones;
  engine::MouthShape shown = engine::MouthShape::Rest;
};

}  // namespace Quillon::Tallo
