/*
 * Sets up the listed Tallos on start and then runs an endless routine that triggers their waves
 * one after another. Taps go through a separate listener and do not change whose turn is next.
 */
#include "frontend/title_tallos.h"

#include "character/tallo.h"
#include "engine/component_registry.h"
#include "engine/fields.h"

namespace {
const engine::RegisterComponent<TitleTallos> REGISTER{"TitleTallos"};
}  // namespace

void TitleTallos::Fields(engine::FieldIO& io) {
  io("tallos", tallos);
  io("scales", scales);
  io("firstWaveDelay", firstWaveDelay);
  io("waveInterval", waveInterval);
}

void TitleTallos::OnStart() {
  for (size_t i = 0; i < tallos.size(); ++i) {
    Quillon::Tallo::Tallo* tallo = tallos[i].Get();
    if (!tallo) continue;
    tallo->Init(i < scales.size() ? scales[i] : 1.0f);
    tallo->Event_Click.AddUnique(this, &TitleTallos::OnTalloClick);
  }
  if (!tallos.empty()) StartRoutine(WaveInTurn());
}

void TitleTallos::OnTalloClick(Quillon::Tallo::Tallo* tallo) {
  if (tallo) tallo->PlayAnimationTrigger(TRIGGER_WAVE);
}

engine::Routine TitleTallos::WaveInTurn() {
  co_await engine::WaitForSeconds{firstWaveDelay};
  for (size_t turn = 0;; ++turn) {
    // With three entries the turns go 0, 1, 2, 0. A missing Tallo still uses up its turn, and
    // OnStart's check for an empty list keeps the modulo from dividing by zero.
    if (Quillon::Tallo::Tallo* tallo = tallos[turn % tallos.size()].Get())
      tallo->PlayAnimationTrigger(TRIGGER_WAVE);
    co_await engine::WaitForSeconds{waveInterval};
  }
}
