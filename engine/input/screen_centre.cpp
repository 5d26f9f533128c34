/*
 * Turns an object into one screen point by one of two routes, the UI layout or the projection of a
 * collider's centre, and gives nothing when the chosen route has no point.
 */
#include "engine/input/screen_centre.h"

#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace engine {

namespace {
BoxCollider* ColliderOf(GameObject& object) {
  for (BoxCollider* c : object.GetComponents<BoxCollider>()) {
    if (c->Enabled()) return c;
  }
  // The object itself is already known to be active, but a child may be switched off on its own,
  // hence the stricter test here.
  for (BoxCollider* c : object.GetComponentsInChildren<BoxCollider>()) {
    if (c->IsActiveAndEnabled()) return c;
  }
  return nullptr;
}
}  // namespace

std::optional<glm::vec2> ScreenCentreOf(GameObject& object) {
  if (!object.ActiveInHierarchy()) return std::nullopt;
  const bool isUi = object.GetComponent<RectTransform>() || object.GetComponent<Graphic>();
  if (isUi && object.GetComponentInParent<Canvas>()) {
    LayoutUi(object.GetWorld());
    return RectTransform::ScreenCentreOf(object);
  }
  BoxCollider* collider = ColliderOf(object);
  Camera* camera = Camera::Main(object.GetWorld());
  if (!collider || !camera) return std::nullopt;
  const glm::vec3 screen = camera->WorldToScreenPoint(collider->WorldCenter());
  // A point behind the camera still projects to some x and y, so the depth is tested before it is
  // dropped.
  if (screen.z <= 0.0f) return std::nullopt;
  return glm::vec2(screen);
}

}  // namespace engine
