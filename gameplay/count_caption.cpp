/*
 * Shows a number as a pop followed by a fade, then switches its own object off. Show restarts the
 * whole sequence whenever it is called: it cancels what is running, resets text, position, scale
 * and alpha, and queues new tweens. The active flag of the object doubles as the showing state.
 */
#include "gameplay/count_caption.h"

#include <algorithm>
#include <string>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/render/camera.h"
#include "engine/tween_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_alpha.h"
#include "gameplay/game_tweens.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<CountCaption> REGISTER{"CountCaption", "Fennick.CountCaption"};
}  // namespace

void CountCaption::Fields(engine::FieldIO& io) {
  io("text", text);
  io("shadowText", shadowText);
  io("showDuration", showDuration);
  io("popScale", popScale);
  io("screenRise", screenRise);
}

void CountCaption::State(engine::FieldIO& io) {
  io("showing", IsShowing());
  const engine::Text* t = text.Get();
  io("text", t ? t->GetText() : std::string());
}

void CountCaption::OnCreate() {
  GetGameObject().SetActive(false);
}

bool CountCaption::IsShowing() const {
  return GetGameObject().ActiveSelf();
}

void CountCaption::Show(int32_t number, glm::vec3 worldPoint, engine::Camera* camera) {
  engine::Text* t = text.Get();
  if (!t || !camera) return;
  engine::TweenEngine& tweens = GameTweens();
  engine::GameObject* go = &GetGameObject();
  // The fade is keyed by this component and the pop by the transform. Without the cancel, the fade
  // of the previous number would end by hiding the new one.
  tweens.CancelAll(this);
  engine::CancelTweens(tweens, GetTransform());
  t->SetText(std::to_string(number));
  if (engine::Text* shade = shadowText.Get()) shade->SetText(std::to_string(number));
  go->SetActive(true);
  const glm::vec3 screen = camera->WorldToScreenPoint(worldPoint);
  // Above the Tallo, but never past the top of the screen (tall Tallos).
  const float top = static_cast<float>(camera->PixelHeight()) * 0.82f;
  // On a screen 1000 pixels high the limit is 820: a point at 500 puts the caption at 560, while
  // one at 790 would give 850 and is held at 820.
  GetTransform().SetPosition({screen.x, std::min(screen.y + screenRise, top), 0.0f});
  GetTransform().SetLocalScale(glm::vec3(0.3f));
  // The previous fade may have left the alpha at 0, which would make the new number invisible.
  engine::SetUiAlpha(*go, 1.0f);
  engine::Scale(tweens, GetTransform(), glm::vec3(popScale), 0.35f).Ease(engine::Ease::OutBack);
  // The fade waits for showDuration counted from this call, pop included, so at the default of 1
  // second the object is switched off after about 1.3.
  tweens
      .To([go] { return engine::GetUiAlpha(*go); }, [go](float a) { engine::SetUiAlpha(*go, a); },
          0.0f, 0.3f)
      .Delay(showDuration)
      .Ease(engine::Ease::InQuad)
      .Target(this, GetAliveToken())
      .OnComplete([go] { go->SetActive(false); });
}

void CountCaption::Hide() {
  GameTweens().CancelAll(this);
  GetGameObject().SetActive(false);
}

}  // namespace Fennick
