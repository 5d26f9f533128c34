/*
 * Plays one clip at a time as a chain of callbacks. Show dims the backdrop and starts a load, the
 * finished load hands the clip to the player, and the prepared player opens the panel and plays.
 * The clip's end, an error and a quit press all meet in Hide, which shrinks the panel and leaves
 * it to OnHidden to reset the state and raise one event. The flags tie this together: showing
 * lasts from Show until OnHidden, closing covers the shrinking, and late callbacks test both
 * before acting.
 */
#include "media/video_player_manager.h"

#include "common/extensions.h"
#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/tween_transform.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/video/video_player.h"
#include "engine/world.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<VideoPlayerManager> REGISTER{"VideoPlayerManager",
                                                             "Fennick.VideoPlayerManager"};
}  // namespace

engine::Graphic* VideoPlayerManager::Backdrop() const {
  engine::RectTransform* rect = model.Get();
  return rect ? rect->GetGameObject().GetComponent<engine::Graphic>() : nullptr;
}

void VideoPlayerManager::SetBackdropAlpha(float alpha) {
  if (engine::Graphic* g = Backdrop()) {
    g->SetColor(Quillon::Extensions::AdjustA(g->GetColor(), alpha));
  }
}

// The panel starts at scale zero because OnPrepareComplete opens it by growing it to one, and the
// backdrop starts clear so that the fade in Show has somewhere to rise from.
void VideoPlayerManager::OnCreate() {
  if (engine::GameObject* p = panel.Get()) p->GetTransform().SetLocalScale({0, 0, 0});
  SetBackdropAlpha(0.0f);
  if (engine::GameObject* holder = videoUIHolder.Get()) holder->SetActive(false);
}

// Two lookups are needed: the panel's scaling is found by its transform, the backdrop's fades by
// this component, which they carry as their target.
void VideoPlayerManager::CancelTweens() {
  engine::TweenEngine* tweens = GetServices().FindTweens();
  if (!tweens) return;
  if (engine::GameObject* p = panel.Get()) engine::CancelTweens(*tweens, p->GetTransform());
  tweens->CancelAll(this);
}

void VideoPlayerManager::Show(int32_t talloNumber) {
  // The flag stays true while the panel shrinks, so a request made during closing is refused too.
  if (showing) {
    engine::Log::Warning("[VideoPlayerManager] Show: a video is already showing. Number=" +
                         std::to_string(talloNumber));
    return;
  }
  showing = true;
  closing = false;
  if (engine::GameObject* holder = videoUIHolder.Get()) holder->SetActive(true);
  // This must come before the new fade, which has this component as its target and would be
  // cancelled with the old ones.
  CancelTweens();
  if (engine::TweenEngine* tweens = GetServices().FindTweens()) {
    if (engine::Graphic* g = Backdrop()) {
      engine::Ref<engine::Graphic> backdrop(g);
      tweens
          ->Alpha([backdrop] { return backdrop ? backdrop->GetColor() : engine::Color(); },
                  [backdrop](engine::Color c) {
                    if (backdrop) backdrop->SetColor(c);
                  },
                  BACKDROP_ALPHA, 0.4f)
          .Ease(engine::Ease::OutQuart)
          .Target(this, g->GetAliveToken());
    }
  }
  // Tallo 1 is element 0; number 0 becomes -1, which RequestVideo rejects.
  RequestVideo(talloNumber - 1);
  // A bad index has already run Hide inside RequestVideo, and with it RemoveListeners; wiring the
  // buttons now would leave handlers on a closed panel.
  if (showing && !closing) {
    if (engine::Button* b = btnQuit.Get())
      b->OnClick.AddUnique(this, &VideoPlayerManager::OnClickClose);
    if (engine::Button* b = btnQuitOverlay.Get()) {
      b->OnClick.AddUnique(this, &VideoPlayerManager::OnClickClose);
    }
  }
}

void VideoPlayerManager::RequestVideo(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(videosEN.size())) {
    engine::Log::Error("[VeziruVideoPlayer] video index is incorrect.");
    Hide(false);
    return;
  }
  loadHandle.Release();  // the earlier clip may now be unloaded
  loadHandle =
      engine::LoadVideoClip(GetServices().Loader(), videosEN[static_cast<size_t>(index)].path);
  // The handle is released before this component goes, so the callback never outlives it.
  loadHandle.OnCompleted(
      this, [this](engine::AssetHandle<engine::VideoClip> done) { OnLoadComplete(done); });
}

void VideoPlayerManager::OnLoadComplete(engine::AssetHandle<engine::VideoClip> handle) {
  handle.RemoveCompleted(this);
  if (!showing || closing) {  // closed while loading: nothing to play
    loadHandle.Release();
    return;
  }
  if (!handle.IsValid()) {
    engine::Log::Error("[VideoPlayerManager] OnLoadComplete: loading the video clip failed. Clip=" +
                       handle.AssetPath());
    Hide(false);
    return;
  }
  engine::VideoPlayer* player = videoPlayer.Get();
  if (!player) {
    engine::Log::Error("[VideoPlayerManager] OnLoadComplete: videoPlayer is null.");
    Hide(false);
    return;
  }
  // The handlers are attached before Prepare, so that nothing the player reports during that call
  // is missed.
  player->Event_PrepareCompleted.AddUnique(this, &VideoPlayerManager::OnPrepareComplete);
  player->Event_LoopPointReached.AddUnique(this, &VideoPlayerManager::OnVideoEnd);
  player->Event_ErrorReceived.AddUnique(this, &VideoPlayerManager::OnVideoError);
  player->SetClip(handle.Result()->assetPath);
  player->Prepare();
}

// The clip's first picture is in the panel now: the panel pops open showing it, never
// an empty screen, and the clip plays from there.
void VideoPlayerManager::OnPrepareComplete(engine::VideoPlayer* player) {
  player->Event_PrepareCompleted.Remove(this, &VideoPlayerManager::OnPrepareComplete);
  if (!showing || closing) return;
  engine::TweenEngine* tweens = GetServices().FindTweens();
  engine::GameObject* p = panel.Get();
  // Without a tween engine the panel jumps to full size; playback starts either way.
  if (tweens && p) {
    engine::Scale(*tweens, p->GetTransform(), {1, 1, 1}, 0.6f)
        .Ease(engine::Ease::OutBack)
        .Overshoot(0.7f);
  } else if (p) {
    p->GetTransform().SetLocalScale({1, 1, 1});
  }
  player->Play();
}

void VideoPlayerManager::OnVideoEnd(engine::VideoPlayer* player) {
  player->Event_LoopPointReached.Remove(this, &VideoPlayerManager::OnVideoEnd);
  Hide(true);
}

// The player has logged what is wrong with the clip.
void VideoPlayerManager::OnVideoError(engine::VideoPlayer*, std::string) {
  Hide(false);
}

void VideoPlayerManager::OnClickClose() {
  Hide(false);
}

void VideoPlayerManager::RemoveListeners() {
  if (engine::Button* b = btnQuit.Get()) b->OnClick.Remove(this, &VideoPlayerManager::OnClickClose);
  if (engine::Button* b = btnQuitOverlay.Get()) {
    b->OnClick.Remove(this, &VideoPlayerManager::OnClickClose);
  }
  if (engine::VideoPlayer* player = videoPlayer.Get()) {
    player->Event_LoopPointReached.Remove(this, &VideoPlayerManager::OnVideoEnd);
    player->Event_ErrorReceived.Remove(this, &VideoPlayerManager::OnVideoError);
    player->Event_PrepareCompleted.Remove(this, &VideoPlayerManager::OnPrepareComplete);
  }
}

void VideoPlayerManager::Hide(bool videoFinished) {
  // The first caller decides the outcome: a quit press while the panel shrinks after the clip's
  // end returns here and cannot turn a finished video into a closed one.
  if (!showing || closing) return;
  closing = true;
  // Detached before Stop and SetFrame, so that no player event they cause comes back into this
  // class.
  RemoveListeners();
  // A clip still loading is not wanted any more.
  if (!loadHandle.IsDone()) loadHandle.Release();
  if (engine::VideoPlayer* player = videoPlayer.Get()) {
    // Stopped first, so that the rewind does not start the sound again.
    player->Stop();
    player->SetFrame(0);
  }
  // A quit during the 0.6 s opening would otherwise leave the growing and the shrinking tween both
  // writing the panel's scale.
  CancelTweens();
  engine::TweenEngine* tweens = GetServices().FindTweens();
  engine::GameObject* p = panel.Get();
  // No shrinking means no completion callback, so OnHidden is called directly; otherwise showing
  // would stay true and Show would refuse later requests.
  if (!tweens || !p) {
    OnHidden(videoFinished);
    return;
  }
  if (engine::Graphic* g = Backdrop()) {
    engine::Ref<engine::Graphic> backdrop(g);
    tweens
        ->Alpha([backdrop] { return backdrop ? backdrop->GetColor() : engine::Color(); },
                [backdrop](engine::Color c) {
                  if (backdrop) backdrop->SetColor(c);
                },
                0.0f, 0.2f)
        .Ease(engine::Ease::OutQuart)
        .Target(this, g->GetAliveToken());
  }
  // The completion callback holds a bare this, so it checks the token before it touches the
  // component.
  engine::AliveToken self = GetAliveToken();
  engine::Scale(*tweens, p->GetTransform(), {0, 0, 0}, 0.3f)
      .Ease(engine::Ease::OutQuart)
      .OnComplete([this, self, videoFinished] {
        if (engine::IsAlive(self)) OnHidden(videoFinished);
      });
}

void VideoPlayerManager::OnHidden(bool videoFinished) {
  if (engine::VideoPlayer* player = videoPlayer.Get()) {
    if (player->TargetTexture()) player->TargetTexture()->Clear(engine::Color::Black());
    player->SetClip("");
  }
  loadHandle.Release();
  if (engine::GameObject* holder = videoUIHolder.Get()) holder->SetActive(false);
  // Both flags are cleared before the event is raised, so a listener may call Show again from its
  // handler.
  showing = false;
  closing = false;
  if (videoFinished) {
    Event_VideoFinished.Raise();
  } else {
    Event_VideoClosed.Raise();
  }
}

void VideoPlayerManager::OnDestroy() {
  // No event is raised here: a component that goes while showing reports neither outcome.
  RemoveListeners();
  CancelTweens();
  loadHandle.Release();
}

void VideoPlayerManager::Fields(engine::FieldIO& io) {
  io("videoUIHolder", videoUIHolder);
  io("panel", panel);
  io("model", model);
  io("btnQuit", btnQuit);
  io("btnQuitOverlay", btnQuitOverlay);
  io("videoPlayer", videoPlayer);
  io("videosEN", videosEN);
  io("videosES", videosES);
  io("videosFR", videosFR);
  io("videosPT", videosPT);
  io("videosDE", videosDE);
  io("videosKO", videosKO);
}

void VideoPlayerManager::State(engine::FieldIO& io) {
  io("showing", showing);
  io("closing", closing);
  io("clip", loadHandle.AssetPath());
  io("load", std::string(engine::AssetLoadStatusName(loadHandle.Status())));
}

}  // namespace Fennick
