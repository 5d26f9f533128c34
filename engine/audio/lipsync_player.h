#pragma once
// Plays lip-sync clips on a face rig: the clip's audio through the rig's audio source
// (so it goes through the source's mixer group) and, every frame, the mouth shape that
// the audio's play position calls for, through the rig's blend system. When the clip
// ends or is stopped the mouth returns to rest and the face to its idle mouth.
//
// Scene fields: "audioSource" and "blendSystem" (default: the first of each on this
// object or below; a missing audio source is added).

#include <memory>
#include <string>

#include "engine/audio/lipsync_clip.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {

class AudioSource;
class BlendSystem;

class LipsyncPlayer : public Component {
 public:
  // Plays the lip-sync clip at that asset path (a broken one plays nothing).
  void Play(const std::string& clipAsset);
  void Play(std::shared_ptr<const LipsyncClip> clip);
  // Stops the audio and returns the mouth to rest.
  void Stop();
  bool IsPlaying() const;
  MouthShape CurrentShape() const { return shape; }
  const LipsyncClip* CurrentClip() const { return clip.get(); }
  AudioSource* Source() const { return audioSource.Get(); }
  BlendSystem* GetBlendSystem() const { return blendSystem.Get(); }

  void Fields(FieldIO& io) override;
  void State(FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDisable() override { Stop(); }

 private:
  void Show(MouthShape value, bool speaking);

  Ref<AudioSource> audioSource;
  Ref<BlendSystem> blendSystem;

  std::shared_ptr<const LipsyncClip> clip;
  MouthShape shape = MouthShape::Rest;
};

}  // namespace engine
