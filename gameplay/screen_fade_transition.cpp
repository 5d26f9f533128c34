/*
 * Fades one interface object, the cover, towards alpha 0 on Enter and alpha 1 on Exit. Both switch
 * the cover on and then go through Fade, which replaces a fade still in progress, so one tween id
 * is all the state needed. At the end Enter switches the cover off, and each direction raises its
 * own completion event.
 */
#include "gameplay/screen_fade_transition.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_alpha.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<ScreenFadeTransition> REGISTER{"ScreenFadeTransition",
                                                               "Fennick.ScreenFadeTransition"};
}  // namespace

void ScreenFadeTransition::Fields(engine::FieldIO& io) {
  io("modal", modal);
  io("enterDuration", enterDuration);
  io("exitDuration", exitDuration);
  io("startEnabled", startEnabled);
}

void ScreenFadeTransition::OnStart() {
  if (engine::RectTransform* cover = modal.Get()) cover->GetGameObject().SetActive(startEnabled);
}

void ScreenFadeTransition::Enter(float delay) {
  if (engine::RectTransform* cover = modal.Get()) cover->GetGameObject().SetActive(true);
  Fade(0.0f, enterDuration, delay, true);
}

// The cover shows while it darkens and stays shown afterwards, so the screen does not
// flash back into view while the next scene loads.
void ScreenFadeTransition::Exit(float delay) {
  if (engine::RectTransform* cover = modal.Get()) cover->GetGameObject().SetActive(true);
  Fade(1.0f, exitDuration, delay, false);
}

void ScreenFadeTransition::Fade(float to, float duration, float delay, bool entering) {
  engine::TweenEngine& tweens = GetServices().Tweens();
  // Two live fades would both write the cover's alpha, so the earlier one is cancelled first.
  if (fade.Valid()) tweens.Cancel(fade);
  const engine::AliveToken self = GetAliveToken();
  engine::Ref<engine::RectTransform> cover = modal;
  auto done = [this, self, cover, entering] {
    // The tween is tied to the cover, which can outlive this component, so the callback checks for
    // itself before touching a field.
    if (!engine::IsAlive(self)) return;
    // Cleared before the events are raised: a handler may start the next fade at once, and
    // clearing afterwards would lose that fade's id.
    fade = {};
    if (entering) {
      if (engine::RectTransform* c = cover.Get()) c->GetGameObject().SetActive(false);
      if (Event_EnterComplete.HasSubscribers()) Event_EnterComplete.Raise();
    } else if (Event_ExitComplete.HasSubscribers()) {
      Event_ExitComplete.Raise();
    }
  };
  engine::RectTransform* c = cover.Get();
  if (!c) {
    // Without a cover the fade still takes its time, so owners see the same timing.
    fade = tweens.DelayedCall(delay + duration, done, this, self);
    return;
  }
  engine::GameObject* go = &c->GetGameObject();
  // The starting alpha is read from the cover, not set: an Exit during an Enter darkens from the
  // level reached, say 0.4 to 1, over the full exitDuration.
  fade = tweens
             .To([go] { return engine::GetUiAlpha(*go); },
                 [go](float a) { engine::SetUiAlpha(*go, a); }, to, duration)
             .Ease(engine::Ease::OutQuart)
             .Delay(delay)
             .Target(this, c->GetAliveToken())
             .OnComplete(done);
}

}  // namespace Fennick
