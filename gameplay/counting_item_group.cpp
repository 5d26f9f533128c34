/*
 * Runs one round of counting with a set of figures. ShowItems starts the round, each figure's
 * press event comes back to OnEventPress, which numbers it, sends it to its target and reports it,
 * and ResetItems hides the figures, whose hidden events put them back at their starting places.
 * The items, targets and starting positions are parallel lists joined by index, so a figure's
 * place in countingItems decides where it flies and where it returns. OnCreate must have connected
 * the events before any of this works.
 */
#include "gameplay/counting_item_group.h"

#include <memory>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/tween_transform.h"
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
  // The lists hold indexes into countingItems; an empty entry is left out but still uses up its
  // index.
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
      // A placeholder for an empty entry, without which the later starting positions would slip to
      // the wrong figures.
      startingPositions.push_back(glm::vec3(0.0f));
      continue;
    }
    item->Event_Press.Add(this, &CountingItemGroup::OnEventPress);
    item->Event_Hidden.Add(this, &CountingItemGroup::OnEventHidden);
    // Read before any flight has moved the figure.
    startingPositions.push_back(item->GetTransform().LocalPosition());
  }
  // Only a warning: figures beyond the last target can still be counted, but they stay where they
  // are when pressed.
  if (targetPositions.size() < countingItems.size()) {
    engine::Log::Warning("[CountingItemGroup] OnCreate: fewer targets than items. Group=" +
                         GetTransform().Path() + ", Items=" + std::to_string(countingItems.size()) +
                         ", Targets=" + std::to_string(targetPositions.size()));
  }
  if (engine::GameObject* holder = targetsHolder.Get()) holder->SetActive(false);
}

// Returns the first match, or -1 for a figure outside this group, which both event handlers then
// ignore.
int CountingItemGroup::IndexOf(const Item* item) const {
  for (size_t i = 0; i < countingItems.size(); ++i) {
    if (countingItems[i].Get() == item) return static_cast<int>(i);
  }
  return -1;
}

Item* CountingItemGroup::ShowItems(int32_t number) {
  talloNum = number;
  // Restarts the numbering, so the first figure pressed in this round gets 1.
  count = 0;
  if (engine::GameObject* holder = targetsHolder.Get()) holder->SetActive(true);
  for (size_t i = 0; i < countingItems.size(); ++i) {
    // The index gives each figure its colour and its delay, which makes them appear roughly in
    // list order.
    if (Item* item = countingItems[i].Get()) item->Show(number, static_cast<int32_t>(i));
  }
  // Only the front entry is tested. An empty list and an empty first entry both return null,
  // though in the second case the other figures are already being shown.
  Item* first = countingItems.empty() ? nullptr : countingItems.front().Get();
  if (!first) {
    engine::Log::Error("[CountingItemGroup] ShowItems: the group has no first item. Group=" +
                       GetTransform().Path());
  }
  return first;
}

// Widens each place into a square in world x and y and projects its four corners, keeping the
// outermost. The half width follows the group's x scale: at a scale of 0.5 it is 0.3 units.
engine::Rect CountingItemGroup::ScreenArea(const engine::Camera& camera) const {
  // A figure is about one unit across at the group's scale; the shadow and the pop
  // reach a little further.
  const float half = 0.6f * GetTransform().LossyScale().x;
  glm::vec2 lo(1e9f);
  glm::vec2 hi(-1e9f);
  const auto add = [&](const glm::vec3& p) {
    for (const float dx : {-half, half}) {
      for (const float dy : {-half, half}) {
        const glm::vec3 s = camera.WorldToScreenPoint(p + glm::vec3(dx, dy, 0.0f));
        lo = glm::min(lo, glm::vec2(s));
        hi = glm::max(hi, glm::vec2(s));
      }
    }
  };
  const engine::Transform& group = GetTransform();
  for (size_t i = 0; i < countingItems.size(); ++i) {
    if (const Item* item = countingItems[i].Get()) add(item->GetTransform().Position());
    // Starting positions are local to the group, so they are converted with its present transform
    // and stay right after the group has been moved.
    if (i < startingPositions.size()) add(group.TransformPoint(startingPositions[i]));
  }
  for (const auto& target : targetPositions) {
    if (const engine::Transform* t = target.Get()) add(t->Position());
  }
  // Nothing was added, so the limits are still crossed; an empty rectangle tells the caller there
  // is no area.
  if (hi.x < lo.x) return {};
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// A figure is interactive from the end of its pop until it is pressed, so this returns null while
// all are still appearing and again once all are counted.
Item* CountingItemGroup::NextCountable() const {
  for (const auto& ref : countingItems) {
    if (Item* item = ref.Get(); item && item->IsInteractive()) return item;
  }
  return nullptr;
}

// The figures shrink over a short time and return to their places one by one through
// OnEventHidden. The count and the Tallo number stay readable until the next ShowItems.
void CountingItemGroup::ResetItems() {
  for (auto& ref : countingItems) {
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
  // The number follows the order of the taps, the target follows the figure: if figure 0 is
  // pressed third for Tallo 5, it gets (5, 3) and flies to target 0.
  count += 1;
  item->SetClickData(talloNum, count);
  engine::Transform* target =
      static_cast<size_t>(i) < targetPositions.size() ? targetPositions[i].Get() : nullptr;
  if (target) {
    Fly(*item, *target);
  } else {
    engine::Log::Error("[CountingItemGroup] OnEventPress: no target for the item. Group=" +
                       GetTransform().Path() + ", Index=" + std::to_string(i));
  }
  // Raised with the click data already set, so listeners can read the number, but while the flight
  // is still ahead. A figure without a target is reported as well.
  if (Event_ItemCounted.HasSubscribers()) Event_ItemCounted.Raise(item);
}

// The flight aims at where the target is on every frame, not where it was at the tap:
// a resize or rotation that moves the targets mid-flight still lands the figure on its
// own slot. Keyed to the figure, so hiding it stops the flight.
void CountingItemGroup::Fly(Item& item, engine::Transform& target) {
  engine::Transform& t = item.GetTransform();
  const glm::vec3 from = t.Position();
  const glm::vec3 aimedAt = target.Position();
  // References instead of pointers, so a figure or target destroyed during the flight reads as
  // null in the callbacks.
  engine::Ref<Item> flying = &item;
  engine::Ref<engine::Transform> slot = &target;
  // The start moves with the target: a shift of the whole group carries both.
  auto progress = std::make_shared<float>(0.0f);
  // The tween runs a plain fraction from 0 to 1, not a position, because the end point can change.
  // The fraction is shared because both lambdas use it after this method has returned.
  GetServices()
      .Tweens()
      .To([progress] { return *progress; },
          [progress, flying, slot, from, aimedAt](float v) {
            *progress = v;
            Item* it = flying.Get();
            const engine::Transform* to = slot.Get();
            if (!it || !to) return;
            // Example: a flight from x = 0 aimed at 10 whose target has moved to 12 gets its start
            // shifted to 2, so halfway the figure is at 7.
            const glm::vec3 end = to->Position();
            const glm::vec3 start = from + (end - aimedAt);
            it->GetTransform().SetPosition(start + (end - start) * v);
          },
          1.0f, moveToTargetDuration)
      .Ease(moveToTargetEase)
      .Delay(moveToTargetDelay)
      .Target(&item.GetGameObject(), t.GetAliveToken())
      .OnComplete([flying, slot] {
        Item* landed = flying.Get();
        if (!landed) return;
        // Lands exactly on the target's latest place. If the target is gone, the figure stays
        // where it is and still lights up.
        if (const engine::Transform* to = slot.Get())
          landed->GetTransform().SetPosition(to->Position());
        landed->ShowHighlight();
      });
}

// Comes after the figure has shrunk to nothing, so the jump back to its start can't be seen.
void CountingItemGroup::OnEventHidden(Item* item) {
  const int i = IndexOf(item);
  if (i < 0 || static_cast<size_t>(i) >= startingPositions.size()) return;
  item->GetTransform().SetLocalPosition(startingPositions[static_cast<size_t>(i)]);
}

}  // namespace Fennick
