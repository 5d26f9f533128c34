#pragma once
// The Tallo's lip-synced voice (English). For now it holds its scene tables and the
// face and mixer group it is bound to; playing comes with the lip-sync player.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace Quillon::Tallo {

// One Tallo's clips of one kind; Name is a label for whoever sets up the scene.
struct TaloLipsyncList {
  std::string Name;
  std::vector<engine::AssetRef> LipsyncData;

  void Fields(engine::FieldIO& io) {
    io("Name", Name);
    io("LipsyncData", LipsyncData);
  }
};

class TalloLipsyncAudio : public engine::Component {
 public:
  // Binds the voice to the Tallo's number and to its current face rig.
  void Init(int32_t talloNumValue, engine::GameObject* face);
  // Routes the voice through that mixer group.
  void SetAudioMixerGroup(const std::string& group);

  int32_t TalloNum() const { return talloNum; }
  engine::GameObject* Face() const { return faceRig.Get(); }
  const std::string& AudioMixerGroup() const { return audioMixerGroup; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 private:
  // Tables for the whole row: entry n - 1 is Tallo n's.
  std::vector<TaloLipsyncList> catchphasesData;
  std::vector<TaloLipsyncList> countingData;
  std::vector<TaloLipsyncList> helloData;
  int32_t talloNum = 0;
  int32_t catchphasesDataIndex = 0;
  engine::Ref<engine::GameObject> faceRig;
  std::string audioMixerGroup;
};

}  // namespace Quillon::Tallo
