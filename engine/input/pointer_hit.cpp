/*
 * Asks the UI first and casts a camera ray into the world only when no graphic was hit, so a
 * graphic hides the colliders behind it; without a main camera, only UI can be hit.
 */
#include "engine/input/pointer_hit.h"

#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace engine {

PointerHit HitTestScreen(const World& world, glm::vec2 position) {
  if (Graphic* graphic = RaycastUi(world, position)) return {&graphic->GetGameObject(), true, {}};
  if (Camera* camera = Camera::Main(world)) {
    const Ray ray = camera->ScreenPointToRay({position, 0.0f});
    if (auto hit = Physics::Raycast(world, ray, camera->FarClipPlane)) {
      return {&hit->Collider->GetGameObject(), false, hit->Point};
    }
  }
  return {};
}

}  // namespace engine
