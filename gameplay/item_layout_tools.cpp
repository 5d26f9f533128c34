/*
 * Gathers child transforms into lists and sets positions directly, at the moment of the call.
 * Nothing is animated, and no record is kept of an arrangement already applied.
 */
#include "gameplay/item_layout_tools.h"

#include "engine/component_registry.h"
#include "engine/fields.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<PuffetTargetGroup> REGISTER_GROUP{"PuffetTargetGroup",
                                                                  "Fennick.PuffetTargetGroup"};
const engine::RegisterComponent<TargetPositionChanger> REGISTER_CHANGER{
    "TargetPositionChanger", "Fennick.TargetPositionChanger"};
const engine::RegisterComponent<ItemAlign> REGISTER_ALIGN{"ItemAlign", "Fennick.ItemAlign"};
}  // namespace

void PuffetTargetGroup::OnCreate() {
  targets.clear();
  for (engine::Transform* child : GetTransform().Children()) targets.emplace_back(child);
}

void TargetPositionChanger::Fields(engine::FieldIO& io) {
  io("transforms", transforms);
  io("transformSpacing", transformSpacing);
}

// Entry k moves by k times the spacing: with a spacing of 3 the first stays put and the next two
// move by 3 and 6. Empty entries keep their place in the count. Moves add up, so each spread needs
// exactly one return.
void TargetPositionChanger::Shift(float sign) {
  for (size_t k = 0; k < transforms.size(); ++k) {
    engine::Transform* t = transforms[k].Get();
    if (!t) continue;
    glm::vec3 p = t->Position();
    p.x += sign * static_cast<float>(k) * static_cast<float>(transformSpacing);
    t->SetPosition(p);
  }
}

void TargetPositionChanger::SpaceoutTargets() {
  Shift(1.0f);
}

void TargetPositionChanger::ReturnTargets() {
  Shift(-1.0f);
}

void ItemAlign::Fields(engine::FieldIO& io) {
  io("rows", rows);
  io("cols", cols);
  io("spacing", spacing);
}

void ItemAlign::Align() {
  Targets.clear();
  for (engine::Transform* child : GetTransform().Children()) Targets.emplace_back(child);
  for (size_t i = 0; i < Targets.size(); ++i) {
    const int index = static_cast<int>(i);
    // With cols 3, child 7 lands in column 1 of row 2; a spacing of (2, -1) puts it at (2, -2, 0).
    const int column = cols > 0 ? index % cols : index;
    const int row = cols > 0 ? index / cols : 0;
    Targets[i]->SetLocalPosition(
        {spacing.x * static_cast<float>(column), spacing.y * static_cast<float>(row), 0.0f});
  }
}

}  // namespace Fennick
