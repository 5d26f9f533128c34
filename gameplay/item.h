#pragma once
// One of the little figures a child counts: sprite layers in the colours of the Tallo
// it is counted for. It pops in after its stagger with a sparkle, reacts once to a
// press (pulse, trail, click sound, still pose) and reports it, lights its highlight
// at its target, sparkles when the count is complete and shrinks away at the end.
//
// Hiding cancels everything still pending from the showing (the pop-in, the sparkle,
// the appear sound, a flight to the target), so nothing appears or lands after a turn
// has been cancelled.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/event.h"
#include "engine/input/pointer_handler.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/tween.h"

namespace engine {
class Animator;
class ParticleSystem;
class SpriteRenderer;
}  // namespace engine

namespace Fennick {

class Item : public engine::Component, public engine::PointerHandler {
 public:
  static constexpr const char* TRIGGER_STILL = "TriggerStill";
  // The animator state a figure starts each showing in.
  static constexpr const char* STATE_IDLE = "Idle";

  engine::Event<Item*> Event_Press;
  engine::Event<Item*> Event_Hidden;

  std::string sfxDottleAppear;
  std::string sfxDottleClick;
  engine::Ref<engine::Animator> animator;

  void Show(int32_t talloNum, int32_t index);
  void Hide();
  void Reset();
  void SortZ();
  void SetClickData(int32_t currentTallo, int32_t currentCount);
  void ShowHighlight();
  void ShowStarParticles();
  // The press a pointer down makes (also used by the keyboard).
  void Press();

  bool IsInteractive() const { return isInteractive; }
  // Shown (popping in, waiting, counted or flying) and not hidden since.
  bool IsShown() const { return shown; }
  // Counted since it was last shown.
  bool IsCounted() const { return counted; }
  int32_t TalloId() const { return talloId; }
  int32_t ClickCountId() const { return clickCountId; }

  // The colour number and row value the colour tables are asked for (exposed for the
  // layout tools and tests).
  struct ColorChoice {
    int32_t colorNumber = 0;
    int32_t row = 1;
  };
  static ColorChoice ChooseColor(int32_t talloNum, int32_t itemIndex);

  void OnPointerDown(const engine::PointerEventData& data) override;
  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void SetColor(int32_t talloNum, int32_t itemIndex);
  void SetColor_01() { SetColor(1, 0); }
  void SetColor_02() { SetColor(2, 0); }
  void SetColor_03() { SetColor(3, 0); }
  void SetColor_04() { SetColor(4, 0); }
  void SetColor_05() { SetColor(5, 0); }
  void SetColor_06() { SetColor(6, 0); }
  void SetColor_07() { SetColor(7, 0); }
  void SetColor_08() { SetColor(8, 0); }
  void SetColor_09() { SetColor(9, 0); }
  void SetColor_10() { SetColor(10, 0); }
  void ShufflePosition();
  void CancelPending();
  void SetAwake(bool awake);
  void PlaySound(const std::string& group);
  engine::Routine ShowSparkle(float delay);
  engine::Routine Trail();

  float showDuration = 1.0f;
  float colorChangeDuration = 1.0f;
  engine::Ref<engine::SpriteRenderer> face;
  engine::Ref<engine::SpriteRenderer> shadow;
  engine::Ref<engine::SpriteRenderer> outline;
  engine::Ref<engine::SpriteRenderer> eyeLid;
  engine::Ref<engine::SpriteRenderer> eyeCover;
  engine::Ref<engine::SpriteRenderer> eyeL;
  engine::Ref<engine::SpriteRenderer> eyeR;
  engine::Ref<engine::SpriteRenderer> highlight;
  engine::Ref<engine::SpriteRenderer> lips;
  // Optional: the object holding the drawn layers, switched off with the animator while
  // the figure rests hidden, so resting figures cost nothing per frame.
  engine::Ref<engine::GameObject> figureRoot;
  bool is10 = false;
  std::vector<engine::Color> colors;
  engine::Ref<engine::ParticleSystem> particlesShow;
  engine::Ref<engine::ParticleSystem> particlesMove;
  engine::Ref<engine::ParticleSystem> particlesComplete;

  bool isInteractive = false;
  bool shown = false;
  bool counted = false;
  int32_t talloId = 0;
  int32_t clickCountId = 0;
  engine::RoutineHandle sparkleRoutine;
  engine::RoutineHandle trailRoutine;
};

}  // namespace Fennick
