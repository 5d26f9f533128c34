/*
 * Drives a set of figures from showing to counting to hiding. OnCreate subscribes to the items and
 * stores where they stand; ShowItems restarts the count; a press then comes back through
 * OnEventPress, which numbers the item, sends it to its target and raises the group's event.
 * Items, targets and starting positions are tied together by index alone, so their order must
 * match.
 */
#include "gameplay/counting_item_group.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/tween_transform.h"
#include "gameplay/game_tweens.h"
#include "gameplay/item.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<CountingItemGroup> REGISTER{"CountingItemGroup",
                                                            "Fennick.CountingItemGroup"};
}  // namespace

void CountingItemGroup::Fields(engine::FieldIO& io) {
  io("countingItems", countingItems);
  io("targetPositions", targetPositions);
  io("targetsHolder", targetsHolder);
  io("moveToTargetDelay", moveToTargetDelay);
  io("moveToTargetDuration", moveToTargetDuration);
  io("moveToTargetEase", moveToTargetEase);
}

void CountingItemGroup::State(engine::FieldIO& io) {
  std::vector<int> shown;
  std::vector<int> interactive;
  std::vector<int> counted;
  // The lists hold positions in countingItems, and empty slots are skipped without renumbering:
  // with slot 1 empty, two shown figures appear as 0 and 2.
  for (size_t i = 0; i < countingItems.size(); ++i) {
    const Item* item = countingItems[i].Get();
    if (!item) continue;
    if (item->IsShown()) shown.push_back(static_cast<int>(i));
    if (item->IsInteractive()) interactive.push_back(static_cast<int>(i));
    if (item->IsCounted()) counted.push_back(static_cast<int>(i));
  }
  io("talloNum", talloNum);
  io("count", count);
  io("shown", shown);
  io("interactive", interactive);
  io("counted", counted);
}

void CountingItemGroup::OnCreate() {
  startingPositions.clear();
  for (auto& ref : countingItems) {
    Item* item = ref.Get();
    if (!item) {
      // The placeholder keeps both lists in step. Without it, an empty slot would shift later
      // figures to their neighbour's starting position in OnEventHidden.
      startingPositions.push_back(glm::vec3(0.0f));
      continue;
    }
    item->Event_Press.Add(this, &CountingItemGroup::OnEventPress);
    item->Event_Hidden.Add(this, &CountingItemGroup::OnEventHidden);
    startingPositions.push_back(item->GetTransform().LocalPosition());
  }
  // Only a warning, because figures beyond the last target can still be counted: with five items
  // and four targets, the item at index 4 gets its number but does not fly.
  if (targetPositions.size() < countingItems.size()) {
    engine::Log::Warning("[CountingItemGroup] OnCreate: fewer targets than items. Group=" +
                         GetTransform().Path() + ", Items=" + std::to_string(countingItems.size()) +
                         ", Targets=" + std::to_string(targetPositions.size()));
  }
  if (engine::GameObject* holder = targetsHolder.Get()) holder->SetActive(false);
}

void CountingItemGroup::OnDestroy() {
  for (auto& ref : countingItems) {
    if (Item* item = ref.Get()) {
      item->Event_Press.Remove(this, &CountingItemGroup::OnEventPress);
      item->Event_Hidden.Remove(this, &CountingItemGroup::OnEventHidden);
    }
  }
}

int CountingItemGroup::IndexOf(const Item* item) const {
  for (size_t i = 0; i < countingItems.size(); ++i) {
    if (countingItems[i].Get() == item) return static_cast<int>(i);
  }
  return -1;
}

Item* CountingItemGroup::ShowItems(int32_t number) {
  talloNum = number;
  // The count restarts here and not in ResetItems, so Count() keeps the last result after the
  // figures are hidden.
  count = 0;
  if (engine::GameObject* holder = targetsHolder.Get()) holder->SetActive(true);
  for (size_t i = 0; i < countingItems.size(); ++i) {
    if (Item* item = countingItems[i].Get()) item->Show(number, static_cast<int32_t>(i));
  }
  Item* first = countingItems.empty() ? nullptr : countingItems.front().Get();
  if (!first) {
    engine::Log::Error("[CountingItemGroup] ShowItems: the group has no first item. Group=" +
                       GetTransform().Path());
  }
  return first;
}

Item* CountingItemGroup::NextCountable() const {
  for (const auto& ref : countingItems) {
    // List order decides, not distance or the order of earlier taps: if items 0 and 2 can be
    // counted, item 0 is returned.
    if (Item* item = ref.Get(); item && item->IsInteractive()) return item;
  }
  return nullptr;
}

void CountingItemGroup::ResetItems() {
  for (auto& ref : countingItems) {
    // Positions are not restored here; that happens in OnEventHidden, when an item reports that it
    // is hidden.
    if (Item* item = ref.Get()) item->Hide();
  }
  if (engine::GameObject* holder = targetsHolder.Get()) holder->SetActive(false);
}

void CountingItemGroup::ShowParticles() {
  for (auto& ref : countingItems) {
    if (Item* item = ref.Get()) item->ShowStarParticles();
  }
}

void CountingItemGroup::OnEventPress(Item* item) {
  const int i = IndexOf(item);
  if (i < 0) return;
  // Numbers follow the order of the taps, not the index: tapping item 3 first gives it 1. The item
  // receives its number before the event below, so listeners can rely on it.
  count += 1;
  item->SetClickData(talloNum, count);
  engine::Transform* target =
      static_cast<size_t>(i) < targetPositions.size() ? targetPositions[i].Get() : nullptr;
  if (target) {
    engine::Ref<Item> flying = item;
    // The target's world position is read once, at the tap, so a target moved later does not
    // change the flight.
    engine::Move(GameTweens(), item->GetTransform(), target->Position(), moveToTargetDuration)
        .Ease(moveToTargetEase)
        .Delay(moveToTargetDelay)
        .OnComplete([flying] {
          if (Item* landed = flying.Get()) landed->ShowHighlight();
        });
  } else {
    engine::Log::Error("[CountingItemGroup] OnEventPress: no target for the item. Group=" +
                       GetTransform().Path() + ", Index=" + std::to_string(i));
  }
  // Raised at the tap, not at the landing, and also when there is no target. With the default
  // timing the highlight follows about a second later.
  if (Event_ItemCounted.HasSubscribers()) Event_ItemCounted.Raise(item);
}

void CountingItemGroup::OnEventHidden(Item* item) {
  const int i = IndexOf(item);
  if (i < 0 || static_cast<size_t>(i) >= startingPositions.size()) return;
  // Written in local space, as it was stored; a world position would undo any move of the whole
  // group.
  item->GetTransform().SetLocalPosition(startingPositions[static_cast<size_t>(i)]);
}

}  // namespace Fennick
