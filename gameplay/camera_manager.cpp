/*
 * Slides the camera along world x with tweens, one move at a time. The id of the running tween is
 * kept in moveTween; a glide or a shift first goes through CancelMove, while a bounce gives way to
 * a move already running. The moves work on cameraTransform, which OnCreate takes from the camera,
 * so they do nothing until that has succeeded. The completion callbacks clear moveTween and then
 * raise the event that tells listeners the camera has arrived.
 */
#include "gameplay/camera_manager.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/tween_transform.h"
#include "gameplay/manager_game.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<CameraManager> REGISTER{"CameraManager", "Fennick.CameraManager"};
}  // namespace

void CameraManager::Fields(engine::FieldIO& io) {
  io("startCameraX", startCameraX);
  io("camera", camera);
  io("moveDuration", moveDuration);
  io("cameraEaseType", cameraEaseType);
  io("moveToPanelDuration", moveToPanelDuration);
  io("moveToPanelEaseType", moveToPanelEaseType);
  io("characterOffsetPercent", characterOffsetPercent);
  io("bounceDistance", bounceDistance);
  io("bounceDuration", bounceDuration);
}

void CameraManager::State(engine::FieldIO& io) {
  io("moving", IsMoving());
}

void CameraManager::OnCreate() {
  engine::Camera* cam = camera.Get();
  if (!cam) {
    engine::Log::Error("[CameraManager] OnCreate: no camera is set. Object=" +
                       GetTransform().Path());
    return;
  }
  cameraTransform = &cam->GetTransform();
  const glm::vec3 p = cameraTransform->Position();
  cameraTransform->SetPosition({startCameraX, p.y, p.z});
}

void CameraManager::OnDestroy() {
  CancelMove();
}

// A bounce counts as moving too, because it shares moveTween with the glides.
bool CameraManager::IsMoving() const {
  return moveTween.Valid() && GetServices().Tweens().IsActive(moveTween);
}

// Undoes an unfinished bounce as well, so whatever comes next starts from the resting x and not
// from somewhere along the nudge.
void CameraManager::CancelMove() {
  if (moveTween.Valid()) GetServices().Tweens().Cancel(moveTween);
  moveTween = {};
  if (bounceOrigin) ReturnFromBounce();
}

// Needs bounceOrigin to be set, since it is dereferenced here: CancelMove tests it, and a bounce's
// completion runs with the origin it stored at its start.
void CameraManager::ReturnFromBounce() {
  if (engine::Transform* t = cameraTransform.Get()) {
    const glm::vec3 p = t->Position();
    t->SetPosition({*bounceOrigin, p.y, p.z});
  }
  bounceOrigin.reset();
}

void CameraManager::Move(glm::vec3 targetCameraPos, int32_t targetTalloId, bool instant) {
  engine::Transform* t = cameraTransform.Get();
  if (!t) return;
  // Must come before the position is read or the tween is made, as it may put the camera back from
  // a bounce. A jump then returns without raising Event_MoveComplete.
  CancelMove();
  if (instant) {
    const glm::vec3 p = t->Position();
    t->SetPosition({targetCameraPos.x, p.y, p.z});
    return;
  }
  const engine::AliveToken self = GetAliveToken();
  moveTween = engine::MoveX(GetServices().Tweens(), *t, targetCameraPos.x, moveDuration)
                  .Ease(cameraEaseType)
                  .OnComplete([this, self, targetTalloId] {
                    if (!engine::IsAlive(self)) return;
                    // Cleared before the event, so a listener that starts another move from it
                    // keeps the new id.
                    moveTween = {};
                    if (targetTalloId == ManagerGame::TALLO_NUMBER() &&
                        Event_MoveComplete.HasSubscribers()) {
                      Event_MoveComplete.Raise();
                    }
                  });
}

void CameraManager::Bounce(int32_t direction) {
  engine::Transform* t = cameraTransform.Get();
  if (!t || IsMoving() || direction == 0) return;
  bounceOrigin = t->Position().x;
  // Only the sign of direction matters. From x = 4 with a distance of 0.6, a direction of 1 goes
  // to 4.6 and -1 goes to 3.4.
  const float to = *bounceOrigin + (direction > 0 ? bounceDistance : -bounceDistance);
  const engine::AliveToken self = GetAliveToken();
  moveTween = engine::MoveX(GetServices().Tweens(), *t, to, bounceDuration)
                  .Ease(engine::Ease::OutQuad)
                  .Loops(1, engine::LoopType::PingPong)
                  .OnComplete([this, self] {
                    if (!engine::IsAlive(self)) return;
                    moveTween = {};
                    // Sets the exact starting x, so rounding in the tween can't add up over many
                    // bounces.
                    ReturnFromBounce();
                  });
}

// The caller must have checked the camera and its transform, and cancelled any running move,
// because the result depends on where the camera stands now.
float CameraManager::CalculateBlockCameraMovePosition() const {
  const engine::Camera* cam = camera.Get();
  const glm::vec3 p = cameraTransform->Position();
  // The depth at which the view's centre line meets the row's plane z = 0: the camera's
  // distance to it when it looks straight along z, a little more when it looks down.
  const glm::vec3 forward = cameraTransform->Forward();
  // At z = -10 with forward.z = 0.8 the depth is 12.5. A view nearly parallel to the plane, or
  // facing away from it, falls back to the plain distance instead of dividing by a tiny or
  // negative number.
  const float depth = forward.z > 1e-4f ? -p.z / forward.z : -p.z;
  // The world x shown there at 1 - offset of the width: centring the camera on it
  // carries the Tallo in the middle to the offset.
  const glm::vec3 world = cam->ViewportToWorldPoint({1.0f - characterOffsetPercent, 0.5f, depth});
  // Example: an offset of 0.25 samples the view at 0.75. If 8 units are visible around x = 2, that
  // point is x = 4; once the camera is there, x = 2 lies a quarter of the width from the left.
  return world.x;
}

void CameraManager::MoveToCharacterOffset() {
  engine::Transform* t = cameraTransform.Get();
  if (!t || !camera) return;
  CancelMove();
  const float x = CalculateBlockCameraMovePosition();
  const engine::AliveToken self = GetAliveToken();
  moveTween = engine::MoveX(GetServices().Tweens(), *t, x, moveToPanelDuration)
                  .Ease(moveToPanelEaseType)
                  .OnComplete([this, self] {
                    if (!engine::IsAlive(self)) return;
                    moveTween = {};
                    if (Event_MoveToPanelComplete.HasSubscribers())
                      Event_MoveToPanelComplete.Raise();
                  });
}

}  // namespace Fennick
