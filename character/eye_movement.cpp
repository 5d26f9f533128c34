/*
 * Turns a face's eyes toward the pointer: the start finds the main camera, and each update
 * projects the pointer into the world and gives both eyes one shared angle.
 */
#include "character/eye_movement.h"

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/component_registry.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/services.h"
#include "engine/world.h"

namespace Quillon::Tallo {

namespace {
const engine::RegisterComponent<EyeMovement> REGISTER{"EyeMovement", "Quillon.Tallo.EyeMovement"};
}  // namespace

void EyeMovement::Fields(engine::FieldIO& io) {
  io("eyeLeft", eyeLeft);
  io("eyeRight", eyeRight);
}

void EyeMovement::OnStart() {
  // Looked up only here, so a main camera that appears later is not picked up.
  cam = engine::Camera::Main(GetWorld());
  const std::string where = GetTransform().Path();
  if (!eyeLeft)
    engine::Log::Warning("[EyeMovement] No eyeLeft on " + where + "; the eyes stay still.");
  if (!eyeRight) engine::Log::Warning("[EyeMovement] No eyeRight on " + where + ".");
  if (!cam)
    engine::Log::Warning("[EyeMovement] No main camera for " + where + "; the eyes stay still.");
}

void EyeMovement::OnUpdate() {
  engine::Transform* left = eyeLeft.Get();
  engine::Camera* camera = cam.Get();
  // The angle is measured from the left eye, so without it neither eye turns; the right one is
  // optional.
  if (!left || !camera) return;
  const engine::InputSystem* input = GetServices().FindInput();
  const glm::vec2 pointer = input ? input->PointerPosition() : glm::vec2(0.0f);
  // Distance to the plane z = 0: a camera at z = -10 gives 10.
  const float depth = -camera->GetTransform().Position().z;
  const glm::vec3 target = camera->ScreenToWorldPoint({pointer.x, pointer.y, depth});
  const glm::vec3 eye = left->Position();
  // A target straight above the left eye gives 90 degrees, one to its right 0.
  const float angle = std::atan2(target.y - eye.y, target.x - eye.x);
  const glm::quat rotation = glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f));
  left->SetRotation(rotation);
  if (engine::Transform* right = eyeRight.Get()) right->SetRotation(rotation);
}

}  // namespace Quillon::Tallo
