#pragma once
// A full-screen cover that fades away when a screen opens (Enter) and back when it
// closes (Exit), telling its owner when each fade is done.

#include "engine/event.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/tween.h"

namespace engine {
class RectTransform;
}

namespace Fennick {

class ScreenFadeTransition : public engine::Component {
 public:
  engine::Event<> Event_EnterComplete;
  engine::Event<> Event_ExitComplete;

  void Enter(float delay);
  void Exit(float delay);

  void Fields(engine::FieldIO& io) override;

 protected:
  void OnStart() override;

 private:
  void Fade(float to, float duration, float delay, bool entering);

  engine::Ref<engine::RectTransform> modal;
  float enterDuration = 0.5f;
  float exitDuration = 0.5f;
  bool startEnabled = true;
  engine::TweenId fade;
};

}  // namespace Fennick
