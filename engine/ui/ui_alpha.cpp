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
  const auto graphics = includeChildren ? object.GetComponentsInChildren<Graphic>(true)
                                        : object.GetComponents<Graphic>();
  for (Graphic* g : graphics) g->SetAlpha(alpha);
}

}  // namespace engine
