#pragma once
// Picks the figure group of the current Tallo, shows it, turns each tap on a figure
// into a running count, lets the group sparkle at the full count and hides every
// group again.

#include <cstdint>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class Camera;
}

namespace Fennick {

class CountingItemGroup;
class Item;

class ItemManager : public engine::Component {
 public:
  // The current Tallo number and the running count (1 for the first figure).
  engine::Event<int32_t, int32_t> Event_Count;

  // Ends the current group, then shows the group of talloNum; item is its first
  // figure (null for a number without a group, with a log line).
  void ShowItems(int32_t talloNum, engine::Camera* camera, Item*& item);
  void HideItems(int32_t talloNum);
  void ItemsComplete(int32_t talloNum);

  CountingItemGroup* CurrentGroup() const { return currentItemGroup.Get(); }
  // The group of the number, or null with a log line.
  CountingItemGroup* GroupOf(int32_t talloNum) const;
  const std::vector<engine::Ref<CountingItemGroup>>& Groups() const { return itemGroups; }
  bool IsWidescreenShifted() const { return shifted; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void OnItemCounted(Item* item);
  void EndCurrentGroup();
  // Shifts the groups on screens wider than the threshold (and back when a window
  // becomes narrower again).
  void ApplyScreenShape();

  std::vector<engine::Ref<CountingItemGroup>> itemGroups;
  engine::Ref<engine::Camera> cam;
  float widescreenThreshold = 2.0f;
  float widescreenOffset = 0.0f;

  engine::Ref<CountingItemGroup> currentItemGroup;
  int32_t currentTalloNum = 0;
  int32_t currentCount = 0;
  bool shifted = false;
};

}  // namespace Fennick
