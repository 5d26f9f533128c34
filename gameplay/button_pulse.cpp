/*
 * Starts a repeating scale pulse on its own object after a first delay. PlayPause is the single
 * switch for the loop, and the stored tween id lets it cut a swell short and restore the scale
 * recorded in OnCreate.
 */
#include "gameplay/button_pulse.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/tween_transform.h"
#include "engine/ui/ui_action.h"
#include "engine/world.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<ButtonPulse> REGISTER{"ButtonPulse", "Fennick.ButtonPulse"};
const engine::RegisterUiAction<ButtonPulse> PLAY_PAUSE{"ButtonPulse", "PlayPause",
                                                       &ButtonPulse::PlayPause};
}  // namespace

void ButtonPulse::Fields(engine::FieldIO& io) {
  io("initialDelay", initialDelay);
  io("pulseInterval", pulseInterval);
  io("pulseScale", pulseScale);
  io("pulseDuration", pulseDuration);
}

void ButtonPulse::State(engine::FieldIO& io) {
  io("pulsing", IsPulsing());
}

void ButtonPulse::OnCreate() {
  restScale = GetTransform().LocalScale();
}

void ButtonPulse::OnStart() {
  StartRoutine(StartAfterDelay());
}

bool ButtonPulse::IsPulsing() const {
  return loop.IsSet() && GetWorld().Routines().IsRunning(loop);
}

engine::Routine ButtonPulse::StartAfterDelay() {
  co_await engine::WaitForSeconds(initialDelay);
  PlayPause(true);
}

engine::Routine ButtonPulse::PulseLoop() {
  while (true) {
    pulse = engine::Scale(GetServices().Tweens(), GetTransform(), pulseScale, pulseDuration)
                .Ease(engine::Ease::OutQuad)
                .Loops(1, engine::LoopType::PingPong);
    // The wait runs alongside the tween, so the interval is from start to start: with the
    // defaults, swells begin about 3, 8 and 13 seconds after OnStart.
    co_await engine::WaitForSeconds(pulseInterval);
  }
}

void ButtonPulse::PlayPause(bool value) {
  if (value) {
    if (!IsPulsing()) loop = StartRoutine(PulseLoop());
    return;
  }
  if (loop.IsSet()) StopRoutine(loop);
  loop = {};
  // The scale is put back only when Cancel reports success, since a swell cut off midway would
  // leave the button enlarged.
  if (pulse.Valid() && GetServices().Tweens().Cancel(pulse))
    GetTransform().SetLocalScale(restScale);
  pulse = {};
}

}  // namespace Fennick
