/*
 * Puts the element in its start scale and alpha on creation, waits BaseDelay + Delay once started,
 * then tweens to the target values. AnimationExit tweens back to the start values. Scale and alpha
 * are handled separately, and one whose start and target are equal is left alone: with the default
 * values the element grows from 0 to 1 without fading.
 */
#include "gameplay/ui_auto_animate.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/random.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/tween_transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_alpha.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<UIAutoAnimate> REGISTER{"UIAutoAnimate", "Fennick.UIAutoAnimate"};
}  // namespace

void UIAutoAnimate::Fields(engine::FieldIO& io) {
  io("BaseDelay", BaseDelay);
  io("Delay", Delay);
  io("EaseTypeEnter", EaseTypeEnter);
  io("DurationEnter", DurationEnter);
  io("DurationExit", DurationExit);
  io("ScaleOnStart", ScaleOnStart);
  io("ScaleTarget", ScaleTarget);
  io("AlphaOnStart", AlphaOnStart);
  io("AlphaTarget", AlphaTarget);
}

bool UIAutoAnimate::AnimatesAlpha() const {
  return AlphaOnStart != AlphaTarget && GetGameObject().GetComponent<engine::RectTransform>();
}

void UIAutoAnimate::OnCreate() {
  if (AnimatesScale()) GetTransform().SetLocalScale(glm::vec3(ScaleOnStart));
  if (AnimatesAlpha()) TweenAlpha(AlphaOnStart, 0.0f, engine::Ease::Linear, 0.0f);
}

void UIAutoAnimate::OnStart() {
  StartRoutine(EnterAfterDelay());
}

engine::Routine UIAutoAnimate::EnterAfterDelay() {
  co_await engine::WaitForSeconds(BaseDelay + Delay);
  AnimationEnter();
}

void UIAutoAnimate::TweenAlpha(float to, float duration, engine::Ease ease, float delay) {
  engine::GameObject* go = &GetGameObject();
  // With no duration and no delay the alpha is set at once instead of through a tween; OnCreate
  // relies on this to have the start alpha in place before the enter wait begins.
  if (duration <= 0.0f && delay <= 0.0f) {
    engine::SetUiAlpha(*go, to);
    return;
  }
  GetServices()
      .Tweens()
      .To([go] { return engine::GetUiAlpha(*go); }, [go](float a) { engine::SetUiAlpha(*go, a); },
          to, duration)
      .Ease(ease)
      .Delay(delay)
      .Target(go, go->GetAliveToken());
}

void UIAutoAnimate::AnimationEnter() {
  if (AnimatesScale()) {
    engine::Scale(GetServices().Tweens(), GetTransform(), glm::vec3(ScaleTarget), DurationEnter)
        .Ease(EaseTypeEnter);
  }
  // The fade takes half the enter time, so with DurationEnter 0.5 it ends after 0.25 seconds while
  // the scale is still moving.
  if (AnimatesAlpha()) TweenAlpha(AlphaTarget, DurationEnter * 0.5f, engine::Ease::OutQuart, 0.0f);
}

void UIAutoAnimate::AnimationExit() {
  // One random delay is drawn per call and shared, so an element's shrink and fade start together
  // while several elements leave slightly staggered.
  const float d = engine::Random::Value() * 0.3f;
  if (AnimatesScale()) {
    engine::Scale(GetServices().Tweens(), GetTransform(), glm::vec3(ScaleOnStart), DurationExit)
        .Ease(engine::Ease::InQuart)
        .Delay(d);
  }
  if (AnimatesAlpha()) TweenAlpha(AlphaOnStart, DurationExit, engine::Ease::InQuart, d);
}

}  // namespace Fennick
