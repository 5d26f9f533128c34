/*
 * Keeps at most one group current and listens to that group alone. ShowItems ends the old group,
 * zeroes the count and subscribes to the new one; each counted figure then comes back through
 * OnItemCounted and leaves as Event_Count. Separately, each update compares the camera's aspect
 * with a threshold and moves all groups sideways when the answer changes.
 */
#include "gameplay/item_manager.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "gameplay/counting_item_group.h"
#include "gameplay/item.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<ItemManager> REGISTER{"ItemManager", "Fennick.ItemManager"};
}  // namespace

void ItemManager::Fields(engine::FieldIO& io) {
  io("itemGroups", itemGroups);
  io("cam", cam);
  io("widescreenThreshold", widescreenThreshold);
  io("widescreenOffset", widescreenOffset);
}

void ItemManager::State(engine::FieldIO& io) {
  const CountingItemGroup* group = currentItemGroup.Get();
  io("currentItemGroup", group ? group->GetTransform().Path() : std::string());
  io("currentTalloNum", currentTalloNum);
  io("currentCount", currentCount);
  io("widescreenShifted", shifted);
}

void ItemManager::OnCreate() {
  ApplyScreenShape();
}

void ItemManager::OnUpdate() {
  ApplyScreenShape();
}

void ItemManager::ApplyScreenShape() {
  const engine::Camera* camera = cam.Get();
  if (!camera) return;
  const bool wide = camera->Aspect() > widescreenThreshold;
  // Acting only on a change adds the offset once and takes it off once, instead of every frame. An
  // aspect equal to the threshold counts as narrow.
  if (wide == shifted) return;
  shifted = wide;
  const float sign = wide ? 1.0f : -1.0f;
  for (auto& ref : itemGroups) {
    if (CountingItemGroup* group = ref.Get()) {
      engine::Transform& t = group->GetTransform();
      // The local position is measured in the parent's space, so the offset is turned by the
      // group's own rotation to run along the group's x axis.
      t.SetLocalPosition(t.LocalPosition() +
                         t.LocalRotation() * glm::vec3(sign * widescreenOffset, 0.0f, 0.0f));
    }
  }
}

void ItemManager::OnDestroy() {
  EndCurrentGroup();
}

CountingItemGroup* ItemManager::GroupOf(int32_t talloNum) const {
  // Numbers start at 1. Zero has to be refused here, since the index below would wrap to a huge
  // value.
  if (talloNum < 1 || static_cast<size_t>(talloNum) > itemGroups.size()) {
    engine::Log::Error("[ItemManager] GroupOf: no item group for the number. Number=" +
                       std::to_string(talloNum) + ", Groups=" + std::to_string(itemGroups.size()));
    return nullptr;
  }
  CountingItemGroup* group = itemGroups[static_cast<size_t>(talloNum - 1)].Get();
  if (!group) {
    engine::Log::Error("[ItemManager] GroupOf: the item group is missing. Number=" +
                       std::to_string(talloNum));
  }
  return group;
}

// Does nothing without a current group. The reference and the subscription go before ResetItems,
// so nothing raised while the figures reset can be counted or find the group still current. The
// number and count keep their last values.
void ItemManager::EndCurrentGroup() {
  CountingItemGroup* group = currentItemGroup.Get();
  currentItemGroup.Reset();
  if (!group) return;
  group->Event_ItemCounted.Remove(this, &ItemManager::OnItemCounted);
  group->ResetItems();
}

void ItemManager::ShowItems(int32_t talloNum, engine::Camera*, Item*& item) {
  item = nullptr;
  // A group still out would count its taps twice.
  EndCurrentGroup();
  currentTalloNum = talloNum;
  currentCount = 0;
  CountingItemGroup* group = GroupOf(talloNum);
  if (!group) return;
  currentItemGroup = group;
  // Subscribed before the group shows its figures, so no count can be missed.
  group->Event_ItemCounted.Add(this, &ItemManager::OnItemCounted);
  item = group->ShowItems(talloNum);
}

void ItemManager::OnItemCounted(Item*) {
  currentCount += 1;
  if (Event_Count.HasSubscribers()) Event_Count.Raise(currentTalloNum, currentCount);
}

// Ignores the number and resets every group, including any that was never made current through
// ShowItems.
void ItemManager::HideItems(int32_t) {
  EndCurrentGroup();
  for (auto& ref : itemGroups) {
    if (CountingItemGroup* group = ref.Get()) group->ResetItems();
  }
}

void ItemManager::ItemsComplete(int32_t) {
  if (CountingItemGroup* group = currentItemGroup.Get()) group->ShowParticles();
}

}  // namespace Fennick
