#pragma once
// Lets a UI element grow and/or fade in a set time after the screen opens, and shrink
// and/or fade away when the screen closes.

#include "engine/ease.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Fennick {

class UIAutoAnimate : public engine::Component {
 public:
  float BaseDelay = 0.0f;
  float Delay = 0.0f;
  engine::Ease EaseTypeEnter = engine::Ease::OutBack;
  float DurationEnter = 0.5f;
  float DurationExit = 0.3f;
  float ScaleOnStart = 0.0f;
  float ScaleTarget = 1.0f;
  float AlphaOnStart = 1.0f;
  float AlphaTarget = 1.0f;

  void AnimationEnter();
  void AnimationExit();

  void Fields(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  bool AnimatesScale() const { return ScaleOnStart != ScaleTarget; }
  bool AnimatesAlpha() const;
  void TweenAlpha(float to, float duration, engine::Ease ease, float delay);
  engine::Routine EnterAfterDelay();
};

}  // namespace Fennick
