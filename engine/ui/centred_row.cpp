/*
 * Lays out shown children around the parent's origin, a row along x and a column along y, again at
 * each late update. Both Layout methods collect rectangles through ShownRects, add up sizes and
 * gaps, then step from one edge to the other; sizes are read but not changed. IsEmpty uses the
 * same Shown test, which lets a column close up over an empty row.
 */
#include "engine/ui/centred_row.h"

#include <vector>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
const RegisterComponent<CentredRow> REGISTER_ROW{"CentredRow"};
const RegisterComponent<CentredColumn> REGISTER_COLUMN{"CentredColumn"};

bool Shown(const GameObject& go) {
  return go.ActiveSelf() && !go.IsPendingDestroy();
}

// The rectangles of the children on show, in order; with `leaveOutEmptyRows`, a child
// that is a row with nothing shown in it is left out too.
std::vector<RectTransform*> ShownRects(const Transform& parent, bool leaveOutEmptyRows) {
  std::vector<RectTransform*> rects;
  for (Transform* child : parent.Children()) {
    GameObject& go = child->GetGameObject();
    if (!Shown(go)) continue;
    if (const auto* row = go.GetComponent<CentredRow>();
        leaveOutEmptyRows && row != nullptr && row->IsEmpty()) {
      continue;
    }
    if (auto* rect = go.GetComponent<RectTransform>()) rects.push_back(rect);
  }
  return rects;
}
}  // namespace

void CentredRow::Fields(FieldIO& io) {
  io("spacing", spacing);
}

void CentredRow::OnLateUpdate() {
  Layout();
}

void CentredRow::Layout() {
  const std::vector<RectTransform*> row = ShownRects(GetTransform(), false);
  float total = 0.0f;
  for (const RectTransform* rect : row) total += rect->SizeDelta.x;
  // The empty case is split off because size() - 1 is unsigned and would wrap around to a huge
  // count.
  total += spacing * static_cast<float>(row.empty() ? 0 : row.size() - 1);
  float x = -total * 0.5f;
  for (RectTransform* rect : row) {
    const float width = rect->SizeDelta.x;
    const glm::vec2 at = rect->AnchoredPosition();
    // The pivot shifts the anchored point within the child. Widths 100 and 200 with spacing 30
    // total 330, so x starts at -165 and centre pivots land at -115 and 65.
    const float centre = x + width * rect->Pivot.x;
    // Writes only on a change, so a settled row is not touched each frame.
    if (at.x != centre) rect->SetAnchoredPosition({centre, at.y});
    x += width + spacing;
  }
}

bool CentredRow::IsEmpty() const {
  for (Transform* child : GetTransform().Children()) {
    if (Shown(child->GetGameObject())) return false;
  }
  return true;
}

void CentredColumn::Fields(FieldIO& io) {
  io("spacing", spacing);
}

void CentredColumn::OnLateUpdate() {
  Layout();
}

void CentredColumn::Layout() {
  const std::vector<RectTransform*> column = ShownRects(GetTransform(), true);
  float total = 0.0f;
  for (const RectTransform* rect : column) total += rect->SizeDelta.y;
  total += spacing * static_cast<float>(column.empty() ? 0 : column.size() - 1);
  float y = total * 0.5f;  // the top edge of the next child; y grows upwards
  for (RectTransform* rect : column) {
    const float height = rect->SizeDelta.y;
    const glm::vec2 at = rect->AnchoredPosition();
    // Measured down from the top edge, so a pivot at the top (1) lands on y itself and one at the
    // bottom (0) a full height lower.
    const float centre = y - height * (1.0f - rect->Pivot.y);
    if (at.y != centre) rect->SetAnchoredPosition({at.x, centre});
    y -= height + spacing;
  }
}

}  // namespace engine
