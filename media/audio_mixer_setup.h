#pragma once
// Hands the voice mixer and its group, which a scene names, to the game manager's
// shared slots (ManagerGame::TL_VO_AUDIOMIXER, TL_VO_AUDIOMIXER_GROUP) when it is
// created, before any first frame: the Tallos' lip-sync voices are routed into the group
// and the voice-and-effects setting sets the mixer's exposed "TLVOVolume", which is
// applied again here so that a mixer named after the setting was made still follows it.

#include <string>

#include "engine/object.h"

class AudioMixerSetup : public engine::Component {
 public:
  void Fields(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  std::string tlVoAudioMixer;
  std::string tlVoAudioMixerGroup;
};
