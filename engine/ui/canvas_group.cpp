#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/component_registry.h"
#include "engine/fields.h"

namespace engine {

namespace {
const RegisterComponent<CanvasGroup> REGISTER{"CanvasGroup"};

// Calls visit(group) for every enabled group from `object` upwards until a group that
// ignores its parents (included) or visit returns false.
template <class Visit>
void WalkGroups(const GameObject& object, Visit visit) {
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
    // Straight over the components: no list is built for each level.
    for (const auto& component : t->GetGameObject().Components()) {
      auto* group = dynamic_cast<CanvasGroup*>(component.get());
      if (!group || group->IsDestroyed() || !group->Enabled()) continue;
      if (!visit(*group)) return;
      if (group->IgnoreParentGroups) return;
    }
  }
}
}  // namespace

float CanvasGroup::AlphaOf(const GameObject& object) {
  float alpha = 1.0f;
  WalkGroups(object, [&](const CanvasGroup& g) {
    alpha *= std::clamp(g.Alpha, 0.0f, 1.0f);
    return true;
  });
  return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
  bool allowed = true;
  WalkGroups(object, [&](const CanvasGroup& g) {
    allowed = g.Interactable;
    return allowed;
  });
  return allowed;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
  bool allowed = true;
  WalkGroups(object, [&](const CanvasGroup& g) {
    allowed = g.BlocksRaycasts;
    return allowed;
  });
  return allowed;
}

void CanvasGroup::Fields(FieldIO& io) {
  io("alpha", Alpha);
  io("interactable", Interactable);
  io("blocksRaycasts", BlocksRaycasts);
  io("ignoreParentGroups", IgnoreParentGroups);
}

}  // namespace engine
