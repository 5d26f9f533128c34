/*
 * Runs the trailer pop-up from opening to removal, and the button that creates it. OnCreate
 * collapses the panel and clears the background, Open() tweens both in and starts the video once
 * the panel has its full size, and OnClick_Close reverses this and destroys the object at the end.
 * The buy path opens a gate, and only a successful answer opens the store link. The closing flag
 * is set once and stops a late video start, a second close and a new gate.
 */
#include "frontend/video_trailer.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/scene_io.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/tween_transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_action.h"
#include "engine/world.h"
#include "frontend/frontend_services.h"
#include "frontend/parent_gate.h"
#include "frontend/ui_title_screen.h"
#include "frontend/ui_video_player.h"

namespace {
const engine::RegisterComponent<VideoTrailer> REGISTER{"VideoTrailer"};
const engine::RegisterUiAction<VideoTrailer> CLOSE{"VideoTrailer", "OnClick_Close",
                                                   &VideoTrailer::OnClick_Close};
const engine::RegisterUiAction<VideoTrailer> BUY{"VideoTrailer", "OnClick_OpenStoreLink",
                                                 &VideoTrailer::OnClick_OpenStoreLink};
}  // namespace

void VideoTrailer::Fields(engine::FieldIO& io) {
  io("modalBlock", modalBlock);
  io("panel", panel);
  io("buyBtn", buyBtn);
  io("transitionDuration", transitionDuration);
  io("soundPop", soundPop);
  io("hiddenBuyButton", hiddenBuyButton);
  io("hiddenBuyButtonDelay", hiddenBuyButtonDelay);
  io("uiVideoPlayer", uiVideoPlayer);
  io("parentGateTemplate", parentGateTemplate);
}

void VideoTrailer::State(engine::FieldIO& io) {
  io("gateOpen", parentGate.Get() != nullptr);
  io("closing", closing);
}

void VideoTrailer::OnCreate() {
  if (engine::Image* bg = modalBlock.Get()) {
    // The alpha set in the scene is kept before it is zeroed, because Open() fades up to it: a
    // background authored at 0.6 goes from 0 to 0.6.
    bgAlpha = bg->GetAlpha();
    bg->SetAlpha(0.0f);
  }
  if (engine::RectTransform* p = panel.Get()) p->GetTransform().SetLocalScale(glm::vec3(0.0f));
  // No store page on this platform (the browser build): nothing to buy from here.
  if (UITitleScreen::AppUrl().empty()) {
    engine::Log::Info(
        "[VideoTrailer] OnCreate: no store page for this platform; the buy buttons are hidden.");
    if (engine::Button* buy = buyBtn.Get()) buy->GetGameObject().SetActive(false);
    if (engine::Button* hidden = hiddenBuyButton.Get()) hidden->GetGameObject().SetActive(false);
  }
}

void VideoTrailer::OnStart() {
  StartRoutine(Open());
}

engine::Routine VideoTrailer::Open() {
  engine::TweenEngine& tweens = GetServices().Tweens();
  if (engine::Image* bg = modalBlock.Get()) {
    // The tween holds a Ref, not the raw pointer, and looks the image up at each step, so an image
    // destroyed midway is skipped.
    engine::Ref<engine::Image> ref = bg;
    tweens
        .To(
            [ref](float a) {
              if (engine::Image* i = ref.Get()) i->SetAlpha(a);
            },
            0.0f, bgAlpha, transitionDuration)
        .Ease(engine::Ease::OutSine)
        .Target(this, GetAliveToken());
  }
  engine::Ref<UIVideoPlayer> video = uiVideoPlayer;
  if (engine::RectTransform* p = panel.Get()) {
    engine::Scale(tweens, p->GetTransform(), glm::vec3(1.0f), transitionDuration)
        .Ease(engine::Ease::OutBack)
        .OnComplete([this, video] {
          if (closing) return;
          if (UIVideoPlayer* v = video.Get()) v->Play();
        });
  } else if (UIVideoPlayer* v = video.Get()) {
    v->Play();
  }
  if (engine::Button* hidden = hiddenBuyButton.Get()) hidden->SetInteractable(false);
  // The delay counts from the start of opening, not of the video: with 0.4 and 20 seconds, the
  // button becomes usable about 19.6 seconds after the panel is full size.
  co_await engine::WaitForSeconds{hiddenBuyButtonDelay};
  engine::Log::Info("Enable buttons");
  if (engine::Button* hidden = hiddenBuyButton.Get()) hidden->SetInteractable(true);
}

void VideoTrailer::OnClick_Close() {
  if (closing) return;
  closing = true;
  engine::TweenEngine& tweens = GetServices().Tweens();
  // The opening tweens have two keys, the background's this component and the panel's its
  // transform, so both need cancelling. Otherwise they would work against the closing tweens on
  // the same values.
  tweens.CancelAll(this);
  if (engine::RectTransform* p = panel.Get()) engine::CancelTweens(tweens, p->GetTransform());
  if (UIVideoPlayer* v = uiVideoPlayer.Get()) v->Stop();
  frontend::FrontendServices::PlaySound(soundPop);
  // Listeners hear this as closing begins, while the object still exists; it is destroyed half a
  // transition later, 0.2 seconds with the default 0.4.
  if (Event_Closed.HasSubscribers()) Event_Closed.Raise();
  const float half = transitionDuration * 0.5f;
  if (engine::Image* bg = modalBlock.Get()) {
    engine::Ref<engine::Image> ref = bg;
    // Starts from the current alpha, not bgAlpha, so a close during the fade-in at 0.3 goes down
    // from 0.3 without a jump.
    tweens
        .To([ref] { return ref.Get() ? ref.Get()->GetAlpha() : 0.0f; },
            [ref](float a) {
              if (engine::Image* i = ref.Get()) i->SetAlpha(a);
            },
            0.0f, half)
        .Ease(engine::Ease::InSine)
        .Target(this, GetAliveToken());
  }
  auto finish = [this] {
    RemoveGate(0.0f);
    GetWorld().Destroy(&GetGameObject());
  };
  if (engine::RectTransform* p = panel.Get()) {
    engine::Scale(tweens, p->GetTransform(), glm::vec3(0.0f), half)
        .Ease(engine::Ease::InSine)
        .OnComplete(finish);
  } else {
    // With no panel there is no scale tween to call finish, so a timed call of the same length
    // removes the pop-up.
    tweens.DelayedCall(half, finish, this, GetAliveToken());
  }
}

void VideoTrailer::OnClick_OpenStoreLink() {
  if (closing || UITitleScreen::AppUrl().empty()) return;
  // Any gate still held is let go first, so the opener starts its new gate with none left from an
  // earlier press.
  RemoveGate();
  parentGate.Open(parentGateTemplate.Get(), "VideoTrailer", *this, &VideoTrailer::OnGateSuccess,
                  &VideoTrailer::OnGateClose);
}

void VideoTrailer::OnGateSuccess(bool success) {
  // A failed answer removes nothing here; the gate is let go on success, on its close callback or
  // when the pop-up goes.
  if (!success) return;
  engine::Log::Info("TRAILER - OPEN URL");
  if (Event_OpenURL.HasSubscribers()) Event_OpenURL.Raise();
  UITitleScreen::OpenAppUrl();
  RemoveGate();
}

void VideoTrailer::OnGateClose() {
  RemoveGate();
}

void VideoTrailer::RemoveGate(float delay) {
  // The opener lets go of the gate at once, even when the object is destroyed later, so the delay
  // does not hold up opening another one.
  ParentGate* gate = parentGate.Forget();
  if (!gate) return;
  engine::GameObject* go = &gate->GetGameObject();
  if (go->IsPendingDestroy()) return;
  if (delay <= 0.0f) {
    GetWorld().Destroy(go);
    return;
  }
  // The gate outlives this pop-up if need be: the call is keyed by the gate.
  GetServices().Tweens().DelayedCall(
      delay, [go] { go->GetWorld().Destroy(go); }, go, go->GetAliveToken());
}

void VideoTrailer::OnDestroy() {
  // The pop-up can be destroyed without OnClick_Close having run, so the video and the gate are
  // cleaned up here too. RemoveGate returns early when no gate is held.
  if (UIVideoPlayer* v = uiVideoPlayer.Get()) v->Stop();
  uiVideoPlayer.Reset();
  RemoveGate(0.0f);
}

namespace {
const engine::RegisterComponent<TrailerOpener> REGISTER_OPENER{"TrailerOpener"};
const engine::RegisterUiAction<TrailerOpener> OPEN{"TrailerOpener", "OnClick_Open",
                                                   &TrailerOpener::OnClick_Open};
}  // namespace

void TrailerOpener::Fields(engine::FieldIO& io) {
  io("trailerPrefab", trailerPrefab);
  io("parent", parent);
}

void TrailerOpener::OnClick_Open() {
  for (VideoTrailer* open : GetWorld().FindObjectsOfType<VideoTrailer>()) {
    // A pop-up that is still tweening shut is not yet pending destruction, so it blocks a new one
    // until its finish step has run.
    if (!open->GetGameObject().IsPendingDestroy()) return;
  }
  engine::GameObject* trailer =
      engine::SceneIO::Instantiate(GetWorld(), trailerPrefab.path, parent.Get());
  if (!trailer || !trailer->GetComponent<VideoTrailer>()) {
    engine::Log::Error(
        "[TrailerOpener] OnClick_Open: the trailer prefab has no VideoTrailer. "
        "Detail=" +
        trailerPrefab.path);
    // An instance without the component would stay in the scene with no VideoTrailer to close it,
    // so it is removed again.
    if (trailer) GetWorld().Destroy(trailer);
    return;
  }
  trailer->GetTransform().SetAsLastSibling();
}
