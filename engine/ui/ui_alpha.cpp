#include "engine/ui/ui_alpha.h"

#include "engine/object.h"
#include "engine/ui/graphic.h"

namespace engine {

float GetUiAlpha(const GameObject& object) {
  if (auto* g = object.GetComponent<Graphic>()) return g->GetAlpha();
  if (auto* g = object.GetComponentInChildren<Graphic>(true)) return g->GetAlpha();
  return 1.0f;
}

void SetUiAlpha(GameObject& object, float alpha, bool includeChildren) {
  // Called by fades on every frame: walks the graphics without listing them.
  if (includeChildren) {
    object.ForEachComponentInChildren<Graphic>(true, [alpha](Graphic* g) { g->SetAlpha(alpha); });
    return;
  }
  for (Graphic* g : object.GetComponents<Graphic>()) g->SetAlpha(alpha);
}

}  // namespace engine
