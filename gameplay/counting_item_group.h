#pragma once
// The figures of one Tallo number and the target point of each: shows them one after
// another, sends a tapped figure to its own target and reports it, and puts hidden
// figures back where they started.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/ease.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/render/render_frame.h"

namespace engine {
class Camera;
}

namespace Fennick {

class Item;

class CountingItemGroup : public engine::Component {
 public:
  engine::Event<Item*> Event_ItemCounted;

  // Shows every figure and returns the first (null, with a log line, for an empty
  // group).
  Item* ShowItems(int32_t talloNum);
  void ResetItems();
  void ShowParticles();

  const std::vector<engine::Ref<Item>>& Items() const { return countingItems; }
  // The first figure that can be counted now, if any.
  Item* NextCountable() const;
  int32_t Count() const { return count; }
  const std::vector<engine::Ref<engine::Transform>>& Targets() const { return targetPositions; }
  // The screen rectangle (pixels) around every place a figure of the group takes: where
  // it starts, where it is, where it lands, and every flight in between.
  engine::Rect ScreenArea(const engine::Camera& camera) const;

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  int IndexOf(const Item* item) const;
  void Fly(Item& item, engine::Transform& target);
  void OnEventPress(Item* item);
  void OnEventHidden(Item* item);

  std::vector<engine::Ref<Item>> countingItems;
  std::vector<engine::Ref<engine::Transform>> targetPositions;
  // Optional: the markers of the targets, shown while the group is out.
  engine::Ref<engine::GameObject> targetsHolder;
  float moveToTargetDelay = 0.0f;
  float moveToTargetDuration = 1.0f;
  engine::Ease moveToTargetEase = engine::Ease::OutQuad;

  // Local positions, so the group can be moved as a whole (wide screens) and its
  // figures still return to their places.
  std::vector<glm::vec3> startingPositions;
  int32_t talloNum = 0;
  int32_t count = 0;
};

}  // namespace Fennick
