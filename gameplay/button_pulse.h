#pragma once
// Makes a button swell briefly at a fixed interval to draw a child's attention.
// At most one pulse loop runs; PlayPause(false) stops it and puts the button back at
// its own size.

#include <glm/vec3.hpp>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/tween.h"

namespace Fennick {

class ButtonPulse : public engine::Component {
 public:
  void PlayPause(bool value);
  bool IsPulsing() const;

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  engine::Routine StartAfterDelay();
  engine::Routine PulseLoop();

  float initialDelay = 3.0f;
  float pulseInterval = 5.0f;
  glm::vec3 pulseScale{1.1f, 1.1f, 1.1f};
  float pulseDuration = 0.3f;

  glm::vec3 restScale{1.0f};
  engine::RoutineHandle loop;
  engine::TweenId pulse;
};

}  // namespace Fennick
