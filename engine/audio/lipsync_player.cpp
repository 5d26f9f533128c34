/*
 * Keeps a mouth in step with an audio source. Both forms of Play end in the one that takes a clip,
 * which stops the old clip, starts the audio and shows the first shape. OnUpdate then asks the
 * source for its play position, so the mouth follows the sound and not the frame time. A held clip
 * marks playback as under way, and Stop drops it.
 */
#include "engine/audio/lipsync_player.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/blend_system.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/services.h"

namespace engine {

namespace {
const RegisterComponent<LipsyncPlayer> REGISTER{"LipsyncPlayer"};
}  // namespace

void LipsyncPlayer::OnCreate() {
  if (!audioSource) audioSource = GetGameObject().GetComponentInChildren<AudioSource>(true);
  if (!audioSource) audioSource = GetGameObject().AddComponent<AudioSource>();
  if (!blendSystem) blendSystem = GetGameObject().GetComponentInChildren<BlendSystem>(true);
  if (!blendSystem) {
    Log::Warning(
        "[LipsyncPlayer] OnCreate: no blend system on the face; only the audio plays. "
        "Object=" +
        GetTransform().Path());
  }
  Show(MouthShape::Rest, false);
}

void LipsyncPlayer::Play(const std::string& clipAsset) {
  Play(LipsyncClip::Load(clipAsset, GetServices().Audio()));
}

void LipsyncPlayer::Play(std::shared_ptr<const LipsyncClip> value) {
  // Stopping comes before the null check, so a clip that failed to load still ends the one before
  // it.
  Stop();
  if (!value) return;
  clip = std::move(value);
  if (AudioSource* source = audioSource.Get()) source->Play(clip->audio);
  Show(clip->ShapeAt(0.0), true);
}

void LipsyncPlayer::Stop() {
  // Without a clip the source is left alone, so a sound it plays for something else is not cut
  // off.
  if (AudioSource* source = audioSource.Get(); source && clip) source->Stop();
  clip.reset();
  Show(MouthShape::Rest, false);
}

bool LipsyncPlayer::IsPlaying() const {
  const AudioSource* source = audioSource.Get();
  return clip && source && source->IsPlaying();
}

void LipsyncPlayer::OnUpdate() {
  if (!clip) return;
  // Past this check the source is known to exist, which the Time call below relies on.
  if (!IsPlaying()) {
    Stop();
    return;
  }
  Show(clip->ShapeAt(audioSource->Time()), true);
}

void LipsyncPlayer::Show(MouthShape value, bool speaking) {
  shape = value;
  if (BlendSystem* blend = blendSystem.Get()) blend->ApplyShape(value, speaking);
}

void LipsyncPlayer::Fields(FieldIO& io) {
  io("audioSource", audioSource);
  io("blendSystem", blendSystem);
}

void LipsyncPlayer::State(FieldIO& io) {
  io("clip", clip ? clip->path : std::string());
  io("shape", std::string(MouthShapeName(shape)));
  io("playing", IsPlaying());
}

}  // namespace engine
