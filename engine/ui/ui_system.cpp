/*
 * Layout, drawing and hit testing of the UI share one order: root canvases by SortingOrder, and
 * within each an object before its children. BuildUiOverlay walks that list forwards, so later
 * graphics cover earlier ones, and RaycastUi walks it backwards to meet the topmost first.
 * RaycastUi does no layout itself and relies on the last one.
 */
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

// `alpha` and `blocks` are passed by value, so a group affects its own object and everything below
// it but not its siblings.
void Collect(const Transform& t, float alpha, bool blocks, std::vector<UiEntry>& out) {
  const GameObject& go = t.GetGameObject();
  if (!go.ActiveInHierarchy()) return;
  // Straight over the components: no list is built for each object.
  for (const auto& component : go.Components()) {
    auto* group = dynamic_cast<CanvasGroup*>(component.get());
    if (!group || group->IsDestroyed() || !group->Enabled()) continue;
    const float a = std::clamp(group->Alpha, 0.0f, 1.0f);
    // Under a group of alpha 0.5, another of 0.5 gives 0.25, or 0.5 if it ignores its parents.
    if (group->IgnoreParentGroups) {
      alpha = a;
      blocks = group->BlocksRaycasts;
    } else {
      alpha *= a;
      blocks = blocks && group->BlocksRaycasts;
    }
  }
  // A second pass, because a group may come after the graphic in the component list and must still
  // apply to it.
  for (const auto& component : go.Components()) {
    auto* g = dynamic_cast<Graphic*>(component.get());
    if (g && !g->IsDestroyed() && g->Enabled()) out.push_back({g, alpha, blocks});
  }
  for (const Transform* child : t.Children()) Collect(*child, alpha, blocks, out);
}

void FillRootCanvases(const World& world, std::vector<Canvas*>& out) {
  out.clear();
  world.ForEachOfType<Canvas>([&](Canvas* c) {
    // Collect walks everything below a listed canvas, so also listing one nested in it would add
    // its graphics twice.
    if (c->Enabled() && c->IsRoot()) out.push_back(c);
  });
  // A stable insertion sort: there are few root canvases, and it needs no buffer.
  for (size_t i = 1; i < out.size(); ++i) {
    Canvas* moving = out[i];
    size_t j = i;
    // The strict comparison keeps canvases of equal order in the order the world gave them.
    for (; j > 0 && moving->SortingOrder < out[j - 1]->SortingOrder; --j) out[j] = out[j - 1];
    out[j] = moving;
  }
}

// Every graphic of the world's UI in draw order, into a list kept between frames.
const std::vector<UiEntry>& CollectAll(const World& world) {
  static thread_local std::vector<Canvas*> canvases;
  // The next call on the same thread refills this list, so a caller must be done with the returned
  // reference by then.
  static thread_local std::vector<UiEntry> entries;
  FillRootCanvases(world, canvases);
  entries.clear();
  for (Canvas* canvas : canvases) Collect(canvas->GetTransform(), 1.0f, true, entries);
  return entries;
}

}  // namespace

void LayoutUi(const World& world, glm::ivec2 screenSize) {
  static thread_local std::vector<Canvas*> canvases;
  FillRootCanvases(world, canvases);
  for (Canvas* canvas : canvases) canvas->Layout(screenSize);
}

void LayoutUi(const World& world) {
  LayoutUi(world, Screen::Size());
}

void BuildUiOverlay(const World& world, RenderFrame& frame) {
  const glm::ivec2 size = frame.size.x > 0 && frame.size.y > 0 ? frame.size : Screen::Size();
  LayoutUi(world, size);
  // Must come before the loop, which reads each graphic's Tint.
  world.ForEachOfType<Selectable>([](Selectable* s) { s->ApplyTint(); });
  for (const UiEntry& e : CollectAll(world)) {
    Color color = Multiply(e.graphic->GetColor(), e.graphic->Tint());
    color.a *= e.alpha;
    if (color.a <= 0.0f) continue;
    e.graphic->AddToFrame(frame, UiPlacement::Of(e.graphic->GetGameObject()), color);
  }
}

Graphic* RaycastUi(const World& world, glm::vec2 screenPoint) {
  const std::vector<UiEntry>& entries = CollectAll(world);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // A skipped graphic lets the search go on to those beneath it; null means that no graphic
    // catches the point.
    if (!it->graphic->RaycastTarget || !it->blocksRaycasts) continue;
    if (RectTransform::ContainsScreenPoint(it->graphic->GetGameObject(), screenPoint)) {
      return it->graphic;
    }
  }
  return nullptr;
}

}  // namespace engine
