/*
 * Builds a JSON list of the world's live, active objects that a tap could land on. The layout is
 * brought up to date first, then each object gets a screen rectangle, either from its UI graphic
 * or from its projected collider. The centre of that rectangle goes through the pointer hit test
 * to fill in "reachable". An object without a rectangle is left out, while one that is covered or
 * off the screen stays in the list as not reachable.
 */
#include "engine/app/tap_targets.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/input/pointer_hit.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace engine {

namespace {

// The first enabled graphic that takes raycasts settles the answer: it counts only if a canvas is
// found through the object's parents.
bool CatchesPointer(const GameObject& object) {
  for (Graphic* g : object.GetComponents<Graphic>()) {
    if (g->Enabled() && g->RaycastTarget) return object.GetComponentInParent<Canvas>() != nullptr;
  }
  return false;
}

BoxCollider* EnabledCollider(const GameObject& object) {
  for (BoxCollider* c : object.GetComponents<BoxCollider>()) {
    if (c->Enabled()) return c;
  }
  return nullptr;
}

// The screen box around the collider's eight corners; nothing when any corner is not in
// front of the camera (such a box has no sensible outline on the screen).
std::optional<Rect> ScreenRectOf(const BoxCollider& collider, const Camera& camera) {
  const Transform& transform = collider.GetTransform();
  glm::vec2 low{0.0f};
  glm::vec2 high{0.0f};
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the side on x, y and z, so i = 5 (binary 101) is the corner at
    // +x, -y, +z.
    const glm::vec3 sign{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
    const glm::vec3 corner = transform.TransformPoint(collider.Center + sign * collider.Size);
    const glm::vec3 screen = camera.WorldToScreenPoint(corner);
    // Written as a negation so that a NaN depth is rejected too.
    if (!(screen.z > 0.0f)) return std::nullopt;
    const glm::vec2 point(screen);
    // The first corner seeds both bounds; starting from zero would stretch the box to the screen's
    // origin.
    low = i == 0 ? point : glm::min(low, point);
    high = i == 0 ? point : glm::max(high, point);
  }
  return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
}

// Climbs from the hit object to the root, so a hit on a child counts for its ancestors. A null hit
// gives false.
bool IsAtOrBelow(const GameObject* hit, const GameObject& object) {
  for (const Transform* t = hit ? &hit->GetTransform() : nullptr; t; t = t->Parent()) {
    if (&t->GetGameObject() == &object) return true;
  }
  return false;
}

bool Reachable(const World& world, const GameObject& object, const Rect& rect) {
  const glm::vec2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
  const glm::vec2 screen(Screen::Size());
  // The far edges are outside: on a screen 800 wide, x = 799.5 passes and x = 800 does not.
  if (!(centre.x >= 0.0f && centre.y >= 0.0f && centre.x < screen.x && centre.y < screen.y)) {
    return false;
  }
  return IsAtOrBelow(HitTestScreen(world, centre).target, object);
}

}  // namespace

nlohmann::json TapTargets(const World& world) {
  LayoutUi(world);
  const Camera* camera = Camera::Main(world);
  nlohmann::json targets = nlohmann::json::array();
  for (const auto& owned : world.AllObjects()) {
    const GameObject& object = *owned;
    if (object.IsPendingDestroy() || !object.ActiveInHierarchy()) continue;
    std::optional<Rect> rect;
    if (CatchesPointer(object)) {
      // A graphic takes precedence: an object that also has a collider is still listed by its UI
      // rectangle.
      rect = RectTransform::ScreenRectOf(object);
    } else if (const BoxCollider* collider = EnabledCollider(object); collider && camera) {
      rect = ScreenRectOf(*collider, *camera);
    }
    if (!rect) continue;
    targets.push_back({{"path", object.GetTransform().Path()},
                       {"rect", {rect->x, rect->y, rect->width, rect->height}},
                       {"reachable", Reachable(world, object, *rect)}});
  }
  return targets;
}

}  // namespace engine
