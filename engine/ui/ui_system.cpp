#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"

namespace engine {

namespace {

struct UiEntry {
  Graphic* graphic;
  float alpha;          // of the canvas groups above
  bool blocksRaycasts;  // no group above lets the pointer through
};

void Collect(const Transform& t, float alpha, bool blocks, std::vector<UiEntry>& out) {
  const GameObject& go = t.GetGameObject();
  if (!go.ActiveInHierarchy()) return;
  for (CanvasGroup* group : go.GetComponents<CanvasGroup>()) {
    if (!group->Enabled()) continue;
    const float a = std::clamp(group->Alpha, 0.0f, 1.0f);
    if (group->IgnoreParentGroups) {
      alpha = a;
      blocks = group->BlocksRaycasts;
    } else {
      alpha *= a;
      blocks = blocks && group->BlocksRaycasts;
    }
  }
  for (Graphic* g : go.GetComponents<Graphic>()) {
    if (g->Enabled()) out.push_back({g, alpha, blocks});
  }
  for (const Transform* child : t.Children()) Collect(*child, alpha, blocks, out);
}

// Every graphic of the world's UI in draw order.
std::vector<UiEntry> CollectAll(const World& world) {
  std::vector<UiEntry> entries;
  for (Canvas* canvas : RootCanvases(world)) Collect(canvas->GetTransform(), 1.0f, true, entries);
  return entries;
}

}  // namespace

std::vector<Canvas*> RootCanvases(const World& world) {
  std::vector<Canvas*> result;
  for (Canvas* c : world.FindObjectsOfType<Canvas>()) {
    if (c->Enabled() && c->IsRoot()) result.push_back(c);
  }
  std::stable_sort(result.begin(), result.end(), [](const Canvas* a, const Canvas* b) {
    return a->SortingOrder < b->SortingOrder;
  });
  return result;
}

void LayoutUi(const World& world, glm::ivec2 screenSize) {
  for (Canvas* canvas : RootCanvases(world)) canvas->Layout(screenSize);
}

void LayoutUi(const World& world) {
  LayoutUi(world, Screen::Size());
}

void BuildUiOverlay(const World& world, RenderFrame& frame) {
  const glm::ivec2 size = frame.size.x > 0 && frame.size.y > 0 ? frame.size : Screen::Size();
  LayoutUi(world, size);
  for (Selectable* s : world.FindObjectsOfType<Selectable>()) s->ApplyTint();
  for (const UiEntry& e : CollectAll(world)) {
    Color color = Multiply(e.graphic->GetColor(), e.graphic->Tint());
    color.a *= e.alpha;
    if (color.a <= 0.0f) continue;
    e.graphic->AddToFrame(frame, UiPlacement::Of(e.graphic->GetGameObject()), color);
  }
}

Graphic* RaycastUi(const World& world, glm::vec2 screenPoint) {
  const std::vector<UiEntry> entries = CollectAll(world);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (!it->graphic->RaycastTarget || !it->blocksRaycasts) continue;
    if (RectTransform::ContainsScreenPoint(it->graphic->GetGameObject(), screenPoint)) {
      return it->graphic;
    }
  }
  return nullptr;
}

}  // namespace engine
