#pragma once
// Scene tools that collect or arrange target points; the game loop never calls them.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/object.h"
#include "engine/ref.h"

namespace Fennick {

// Collects the direct children of its transform, in child order, on creation.
class PuffetTargetGroup : public engine::Component {
 public:
  const std::vector<engine::Ref<engine::Transform>>& Targets() const { return targets; }

 protected:
  void OnCreate() override;

 private:
  std::vector<engine::Ref<engine::Transform>> targets;
};

// Spreads a list of transforms along world x by their index, and back.
class TargetPositionChanger : public engine::Component {
 public:
  void SpaceoutTargets();
  void ReturnTargets();
  void Fields(engine::FieldIO& io) override;

 private:
  void Shift(float sign);

  std::vector<engine::Ref<engine::Transform>> transforms;
  int32_t transformSpacing = 0;
};

// Lays its direct children out in rows of `cols` at `spacing` (a negative y lays the
// rows downwards). A cols of 0 or less lays them out in one row.
class ItemAlign : public engine::Component {
 public:
  int32_t rows = 0;
  int32_t cols = 1;
  glm::vec2 spacing{1.0f, 1.0f};

  void Align();
  void Fields(engine::FieldIO& io) override;

 private:
  std::vector<engine::Ref<engine::Transform>> Targets;
};

}  // namespace Fennick
