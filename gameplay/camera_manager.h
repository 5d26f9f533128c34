#pragma once
// Moves the game camera sideways along the row: a glide that centres it on a Tallo and
// a shift that puts the current Tallo at a set fraction of the screen width, leaving
// room beside it for the counting figures. Only the camera's world x changes.
//
// A new move cancels the one still running, so only the latest move reports its end:
// a Tallo never becomes interactive while the camera is still on its way.

#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/ease.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/tween.h"

namespace engine {
class Camera;
}

namespace Fennick {

class CameraManager : public engine::Component {
 public:
  // A glide to the current Tallo has ended.
  engine::Event<> Event_MoveComplete;
  // The shift to the counting position has ended.
  engine::Event<> Event_MoveToPanelComplete;

  // Glides (or jumps) to x = targetCameraPos.x. The glide reports its end only if
  // targetTalloId is still the current Tallo number then.
  void Move(glm::vec3 targetCameraPos, int32_t targetTalloId, bool instant);
  // Shifts so that the Tallo now in the middle ends at characterOffsetPercent of the
  // screen width from the left.
  void MoveToCharacterOffset();
  // A small nudge towards `direction` (+1 or -1) and back, where the row ends: the
  // camera comes back to where it was. Nothing while another move runs.
  void Bounce(int32_t direction);
  engine::Camera* Camera() const { return camera.Get(); }
  // A glide or shift is running.
  bool IsMoving() const;

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  float CalculateBlockCameraMovePosition() const;
  void CancelMove();
  void ReturnFromBounce();

  float startCameraX = 0.0f;
  engine::Ref<engine::Camera> camera;
  float moveDuration = 1.0f;
  engine::Ease cameraEaseType = engine::Ease::InOutQuad;
  float moveToPanelDuration = 0.6f;
  engine::Ease moveToPanelEaseType = engine::Ease::InOutQuad;
  float characterOffsetPercent = 0.25f;
  float bounceDistance = 0.6f;   // world units
  float bounceDuration = 0.18f;  // seconds each way

  engine::Ref<engine::Transform> cameraTransform;
  engine::TweenId moveTween;
  // Where a running bounce returns to: a move that cuts it short starts from there.
  std::optional<float> bounceOrigin;
};

}  // namespace Fennick
