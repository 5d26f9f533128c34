#include "media/tallo_lipsync_audio.h"

#include "engine/component_registry.h"

namespace Quillon::Tallo {

namespace {
const engine::RegisterComponent<TalloLipsyncAudio> REGISTER{"TalloLipsyncAudio",
                                                            "Quillon.Tallo.TalloLipsyncAudio"};
}  // namespace

void TalloLipsyncAudio::Init(int32_t talloNumValue, engine::GameObject* face) {
  talloNum = talloNumValue;
  faceRig = face;
}

void TalloLipsyncAudio::SetAudioMixerGroup(const std::string& group) {
  audioMixerGroup = group;
}

void TalloLipsyncAudio::Fields(engine::FieldIO& io) {
  io("catchphasesData", catchphasesData);
  io("countingData", countingData);
  io("helloData", helloData);
}

void TalloLipsyncAudio::State(engine::FieldIO& io) {
  io("talloNum", talloNum);
  io("catchphasesDataIndex", catchphasesDataIndex);
  io("face", faceRig);
  io("audioMixerGroup", audioMixerGroup);
}

}  // namespace Quillon::Tallo
