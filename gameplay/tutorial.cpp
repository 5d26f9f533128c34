/*
 * Plays a two-step pointing hint: a dimming cover with a hole over the target, a cursor that
 * glides there and taps, and a spoken prompt. ShowTutorial1 and ShowTutorial2 hand over to
 * StartStep, which ends any earlier step, places the cover and starts the Step routine that does
 * the timing. A step ends by itself or early through FinishStep. After the second one, Complete
 * stores that the tutorial was seen and tells the owner. SetSpotlight, if used, has to come before
 * the step it is meant for.
 */
#include "gameplay/tutorial.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_manager.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/tween_transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_alpha.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<Tutorial> REGISTER{"Tutorial", "Fennick.Tutorial"};

// Fades the cover with the bands around its spotlight.
void FadeImage(engine::Image& image, float to, float duration, engine::Ease ease,
               std::function<void()> done = {}) {
  engine::Image* img = &image;
  engine::GameObject* go = &image.GetGameObject();
  auto builder = image.GetServices()
                     .Tweens()
                     .To([go] { return engine::GetUiAlpha(*go); },
                         [go](float a) { engine::SetUiAlpha(*go, a); }, to, duration)
                     .Ease(ease)
                     .Target(img, img->GetAliveToken());
  if (done) builder.OnComplete(std::move(done));
}

// The screen rectangle around a world box.
engine::Rect ScreenRectOf(const engine::Camera& camera, const engine::Bounds& box) {
  glm::vec2 lo(1e9f);
  glm::vec2 hi(-1e9f);
  // The three low bits of i pick the sides: 5 is binary 101, so +x, -y, +z, which for a size of 2
  // around the origin is (1, -1, 1).
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner = box.center + box.size * 0.5f *
                                              glm::vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f,
                                                        i & 4 ? 1.0f : -1.0f);
    const glm::vec3 p = camera.WorldToScreenPoint(corner);
    lo = glm::min(lo, glm::vec2(p));
    hi = glm::max(hi, glm::vec2(p));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}
}  // namespace

void Tutorial::Fields(engine::FieldIO& io) {
  io("holder", holder);
  io("cursor", cursor);
  io("modalBlock", modalBlock);
  io("modalBlob", modalBlob);
  io("startPosition", startPosition);
  io("cursorShowDelay", cursorShowDelay);
  io("moveDelay", moveDelay);
  io("moveDuration", moveDuration);
  io("fadeoutDelay", fadeoutDelay);
  io("audioTutorial_01", audioTutorial_01);
  io("audioTutorial_02", audioTutorial_02);
}

void Tutorial::State(engine::FieldIO& io) {
  io("hasSeenTutorial", HasSeenTutorial());
  io("stepRunning", IsStepRunning());
  io("secondStepStarted", secondStepStarted);
}

bool Tutorial::HasSeenTutorial() const {
  // Only the presence of the key counts; the stored 1 is not read.
  return GetServices().Settings().HasKey(KEY_SEEN_TUTORIAL);
}

void Tutorial::SetHasSeenTutorial() {
  GetServices().Settings().SetInt(KEY_SEEN_TUTORIAL, 1);
}

bool Tutorial::IsStepRunning() const {
  return stepRoutine.IsSet() && GetWorld().Routines().IsRunning(stepRoutine);
}

void Tutorial::OnCreate() {
  if (engine::Transform* h = holder.Get()) h->GetGameObject().SetActive(false);
  for (const auto* image : {&modalBlob, &modalBlock, &cursor}) {
    if (engine::Image* i = image->Get()) i->SetEnabled(false);
  }
  for (const auto* image : {&modalBlob, &modalBlock}) {
    // FadeImage starts from the current alpha, so without this the cover would appear at its
    // authored strength instead of fading in.
    if (engine::Image* i = image->Get()) engine::SetUiAlpha(i->GetGameObject(), 0.0f);
  }
  if (engine::Image* c = cursor.Get())
    cursorAnimator = c->GetGameObject().GetComponent<engine::Animator>();
}

void Tutorial::ShowTutorial1(engine::Camera* camera, glm::vec3 targetPosition) {
  StartStep(camera, targetPosition, {25.0f, 30.0f}, modalBlock, false, audioTutorial_01,
            "ShowTutorial1");
}

void Tutorial::ShowTutorial2(engine::Camera* camera, glm::vec3 targetPosition) {
  // The second step starts at most once per component, and a skipped attempt counts too.
  if (secondStepStarted) return;
  secondStepStarted = true;
  StartStep(camera, targetPosition, {18.0f, -4.0f}, modalBlob, true, audioTutorial_02,
            "ShowTutorial2");
}

void Tutorial::StartStep(engine::Camera* camera, glm::vec3 target, glm::vec2 nudge,
                         const engine::Ref<engine::Image>& cover, bool destroyAfter,
                         const std::string& audio, const char* stepName) {
  // Comes before the checks, so the earlier step ends even when the new one is skipped.
  StopStep();
  if (!camera || !holder || !cursor || !cover) {
    engine::Log::Warning(std::string("[Tutorial] ") + stepName +
                         ": the camera, holder, cursor or cover is gone; step skipped.");
    // A skipped last step still counts as completed; otherwise an owner waiting for
    // Event_TutorialComplete would wait for good.
    if (destroyAfter) {
      SetHasSeenTutorial();
      if (Event_TutorialComplete.HasSubscribers()) Event_TutorialComplete.Raise();
    }
    return;
  }
  const glm::vec3 p = camera->WorldToScreenPoint(target);
  stepCover = cover;
  stepIsLast = destroyAfter;
  // Without SetSpotlight the hole is fitted to a cube 1.2 units wide around the target. A box that
  // was set serves this step only and is then dropped.
  PlaceSpotlight(*camera, *cover, spotlight ? *spotlight : engine::Bounds{target, glm::vec3(1.2f)});
  spotlight.reset();
  // The nudge is added in screen coordinates: in the first step a target at (400, 300) sends the
  // cursor to (425, 330).
  stepRoutine = StartRoutine(Step({p.x + nudge.x, p.y + nudge.y, 0.0f}, cover, destroyAfter));
  // The prompt is said 1 s after its step starts even when the child was quicker and
  // the step is over: it is keyed apart from the step, which a new step stops.
  if (!audio.empty()) {
    GetServices().Tweens().DelayedCall(
        1.0f, [this, audio] { GetServices().Audio().Play(audio, 1.0f, 0.0f, &GetGameObject()); },
        &prompts, GetAliveToken());
  }
}

void Tutorial::SetSpotlight(const engine::Bounds& worldBox) {
  spotlight = worldBox;
}

// The cover's own image is the round hole; it is moved over the target and sized so that
// the target stands inside the hole, undimmed.
void Tutorial::PlaceSpotlight(const engine::Camera& camera, engine::Image& cover,
                              const engine::Bounds& box) {
  const engine::Rect target = ScreenRectOf(camera, box);
  // Laid out first, so that a screen not yet drawn (headless) keeps the place set here.
  engine::LayoutUi(cover.GetWorld());
  engine::Transform& t = cover.GetTransform();
  // The hole is measured at scale 1, so an earlier scale does not distort the one worked out
  // below.
  t.SetLocalScale(glm::vec3(1.0f));
  const engine::Rect hole = engine::RectTransform::ScreenRectOf(cover.GetGameObject());
  // A hole without width would mean dividing by zero below; the cover then keeps scale 1 and its
  // position.
  if (hole.width <= 0.0f) return;
  // The hole is clear to 0.64 of its width and fades out to 0.8: the target's corners
  // fall where it is all but clear.
  const float wanted = std::hypot(target.width, target.height) * 1.45f + 24.0f;
  // The width sets both axes, so the hole keeps its proportions. A target of 30 by 40 has a
  // diagonal of 50, so wanted is 96.5, and a hole 193 wide is scaled by 0.5.
  t.SetLocalScale(glm::vec3(wanted / hole.width, wanted / hole.width, 1.0f));
  t.SetPosition({target.x + target.width * 0.5f, target.y + target.height * 0.5f, 0.0f});
}

void Tutorial::FinishStep() {
  if (!IsStepRunning()) return;
  const bool last = stepIsLast;
  StopStep();
  // Ending the first step early stores nothing: the tutorial counts as seen only after the second.
  if (last) Complete();
}

void Tutorial::Complete() {
  SetHasSeenTutorial();
  if (Event_TutorialComplete.HasSubscribers()) Event_TutorialComplete.Raise();
  // The holder goes 1 s later, which leaves time for the 0.3 s fade of the cover.
  if (engine::Transform* h = holder.Get()) {
    engine::GameObject* go = &h->GetGameObject();
    GetServices().Tweens().DelayedCall(
        1.0f, [go] { go->GetWorld().Destroy(go); }, go, go->GetAliveToken());
  }
}

void Tutorial::StopStep() {
  GetServices().Tweens().CancelAll(this);
  if (IsStepRunning()) {
    StopRoutine(stepRoutine);
    // Only an interrupted step needs this; one that reached its end has sent Hide itself.
    if (cursorAnimator) cursorAnimator->SetTrigger("Hide");
  }
  stepRoutine = {};
  if (stepCover) FadeOutCover(stepCover);
  stepCover.Reset();
}

void Tutorial::FadeOutCover(const engine::Ref<engine::Image>& cover) {
  engine::Image* c = cover.Get();
  if (!c) return;
  engine::GameObject* go = &c->GetGameObject();
  // The object is destroyed after the fade, so a cover serves one step: a later ShowTutorial1
  // finds none and is skipped with the warning.
  FadeImage(*c, 0.0f, 0.3f, engine::DEFAULT_EASE, [go] { go->GetWorld().Destroy(go); });
}

// The cover is taken by value because the coroutine lives on after StartStep returns and needs its
// own reference across the waits.
engine::Routine Tutorial::Step(glm::vec3 cursorTarget, engine::Ref<engine::Image> cover,
                               bool destroyAfter) {
  holder->GetGameObject().SetActive(true);
  cursor->GetTransform().SetLocalPosition({startPosition.x, startPosition.y, 0.0f});
  cover->SetEnabled(true);
  FadeImage(*cover, 0.4f, 0.4f, engine::Ease::OutQuad);
  co_await engine::WaitForSeconds(cursorShowDelay);

  // The cursor can be destroyed during a wait, so the reference is tested again before it is used.
  if (!cursor) co_return;
  cursor->SetEnabled(true);
  if (cursorAnimator) cursorAnimator->SetTrigger("Show");
  co_await engine::WaitForSeconds(moveDelay);

  if (!cursor) co_return;
  engine::Move(GetServices().Tweens(), cursor->GetTransform(), cursorTarget, moveDuration)
      .Ease(engine::Ease::InOutQuart);
  // The extra 0.2 s lets the glide finish before the tap: with a moveDuration of 1, the tap comes
  // 1.2 s after the glide starts.
  co_await engine::WaitForSeconds(moveDuration + 0.2f);

  if (cursorAnimator) cursorAnimator->SetTrigger("Tap");
  co_await engine::WaitForSeconds(fadeoutDelay);

  if (cursorAnimator) cursorAnimator->SetTrigger("Hide");
  FadeOutCover(cover);
  // Let go here, so that a later StopStep does not fade and destroy the same cover a second time.
  stepCover.Reset();
  if (destroyAfter) Complete();
}

}  // namespace Fennick
