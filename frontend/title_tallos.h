#pragma once
// A few Tallos standing on the title screen, built on the first frame; every few
// seconds one of them waves, in turn. A tap on one makes it wave at once.

#include <vector>

#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace Quillon::Tallo {
class Tallo;
}

class TitleTallos : public engine::Component {
 public:
  static constexpr const char* TRIGGER_WAVE = "TriggerWave";

  void Fields(engine::FieldIO& io) override;

 protected:
  void OnStart() override;

 private:
  engine::Routine WaveInTurn();
  void OnTalloClick(Quillon::Tallo::Tallo* tallo);

  std::vector<engine::Ref<Quillon::Tallo::Tallo>> tallos;
  std::vector<float> scales;
  float firstWaveDelay = 1.0f;
  float waveInterval = 2.5f;
};
