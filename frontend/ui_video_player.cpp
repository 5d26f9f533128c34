/*
 * Plays one video at a time into an image, with a routine that prepares the player, waits for it,
 * starts it and polls until it stops. The player component is created on first need and reused.
 * Its callbacks report back through the failed flag, which the routine checks each frame, and put
 * the player's texture into the image when preparing completes.
 */
#include "frontend/ui_video_player.h"

#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_action.h"
#include "engine/video/video_player.h"
#include "engine/world.h"

namespace {
const engine::RegisterComponent<UIVideoPlayer> REGISTER{"UIVideoPlayer"};
const engine::RegisterUiAction<UIVideoPlayer> PLAY{"UIVideoPlayer", "Play", &UIVideoPlayer::Play};
const engine::RegisterUiAction<UIVideoPlayer> STOP{"UIVideoPlayer", "Stop", &UIVideoPlayer::Stop};
}  // namespace

void UIVideoPlayer::Fields(engine::FieldIO& io) {
  io("image", image);
  io("videoToPlay", videoToPlay);
  io("videoToPlayURL", videoToPlayURL);
  io("autoPlay", autoPlay);
}

void UIVideoPlayer::State(engine::FieldIO& io) {
  io("playing", IsPlaying());
}

void UIVideoPlayer::OnStart() {
  if (autoPlay) {
    Play();
    return;
  }
  // Prepared now, the clip's first picture is in the image while its panel opens, long
  // before Play(): the image never shows an empty picture first.
  if (!routine.IsSet()) {
    // Skipped when a Play() has already started the routine, which does its own preparing.
    engine::VideoPlayer* player = EnsurePlayer();
    SetSource(*player);
    player->Prepare();
  }
}

// A URL takes precedence over the clip. The source is set only when it differs from the player's
// current one, so replaying the same video does not set it again.
void UIVideoPlayer::SetSource(engine::VideoPlayer& player) const {
  if (videoToPlayURL.empty()) {
    if (player.Clip() != videoToPlay.path) player.SetClip(videoToPlay.path);
  } else if (player.Url() != videoToPlayURL) {
    player.SetUrl(videoToPlayURL);
  }
}

bool UIVideoPlayer::IsPlaying() const {
  return routine.IsSet() && GetWorld().Routines().IsRunning(routine);
}

engine::VideoPlayer* UIVideoPlayer::EnsurePlayer() {
  if (engine::VideoPlayer* player = videoPlayer.Get()) return player;
  auto* player = GetGameObject().AddComponent<engine::VideoPlayer>();
  player->PlayOnAwake = false;
  // The listeners are added only where the player is created; later calls return above, so none is
  // added twice.
  player->Event_ErrorReceived.Add(this, [this](engine::VideoPlayer*, std::string why) {
    failed = true;
    engine::Log::Warning("[UIVideoPlayer] Play: the video cannot be played. Detail=" + why);
  });
  player->Event_PrepareCompleted.Add(this, [this](engine::VideoPlayer* prepared) {
    if (engine::RawImage* target = image.Get()) {
      target->SetRenderTexture(prepared->TargetTexture());
    }
  });
  videoPlayer = player;
  return player;
}

void UIVideoPlayer::Play() {
  if (routine.IsSet()) StopRoutine(routine);
  routine = StartRoutine(PlayRoutine());
}

void UIVideoPlayer::Stop() {
  if (routine.IsSet()) StopRoutine(routine);
  routine = {};
  if (engine::VideoPlayer* player = videoPlayer.Get()) player->Stop();
}

engine::Routine UIVideoPlayer::PlayRoutine() {
  engine::VideoPlayer* player = EnsurePlayer();
  // Cleared for each try, or an error from an earlier one would end this one before it begins.
  failed = false;
  SetSource(*player);
  player->Stop();
  player->Prepare();
  const double preparingSince = GetWorld().GetClock().unscaledTime;
  while (!failed && !player->IsPrepared()) {
    // The limit is strict and uses unscaled time: at exactly 5.0 seconds the routine still waits,
    // and the first frame after that gives up.
    if (GetWorld().GetClock().unscaledTime - preparingSince > PREPARE_LIMIT) {
      engine::Log::Warning("[UIVideoPlayer] Play: the video was not ready in time. Detail=" +
                           (videoToPlayURL.empty() ? videoToPlay.path : videoToPlayURL));
      failed = true;
      break;
    }
    co_await engine::NextFrame{};
  }
  if (!failed) {
    if (engine::RawImage* target = image.Get()) target->SetRenderTexture(player->TargetTexture());
    player->Play();
    co_await engine::NextFrame{};
    while (player->IsPlaying()) co_await engine::NextFrame{};
    engine::Log::Info("Done Playing Video");
  }
  // The handle is cleared before the event, so a listener sees IsPlaying() as false and may call
  // Play() without stopping the routine that is raising the event.
  routine = {};
  if (Event_VideoComplete.HasSubscribers()) Event_VideoComplete.Raise();
}

void UIVideoPlayer::OnDestroy() {
  // Both callbacks capture this widget, so they must not stay on a player that may outlive it.
  if (engine::VideoPlayer* player = videoPlayer.Get()) {
    player->Event_ErrorReceived.Remove(this);
    player->Event_PrepareCompleted.Remove(this);
  }
}
