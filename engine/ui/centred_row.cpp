#include "engine/ui/centred_row.h"

#include <vector>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
const RegisterComponent<CentredRow> REGISTER{"CentredRow"};
}  // namespace

void CentredRow::Fields(FieldIO& io) {
  io("spacing", spacing);
}

void CentredRow::OnLateUpdate() {
  Layout();
}

void CentredRow::Layout() {
  std::vector<RectTransform*> row;
  for (Transform* child : GetTransform().Children()) {
    GameObject& go = child->GetGameObject();
    if (!go.ActiveSelf() || go.IsPendingDestroy()) continue;
    if (auto* rect = go.GetComponent<RectTransform>()) row.push_back(rect);
  }
  float total = 0.0f;
  for (const RectTransform* rect : row) total += rect->SizeDelta.x;
  total += spacing * static_cast<float>(row.empty() ? 0 : row.size() - 1);
  float x = -total * 0.5f;
  for (RectTransform* rect : row) {
    const float width = rect->SizeDelta.x;
    const glm::vec2 at = rect->AnchoredPosition();
    const float centre = x + width * rect->Pivot.x;
    if (at.x != centre) rect->SetAnchoredPosition({centre, at.y});
    x += width + spacing;
  }
}

}  // namespace engine
