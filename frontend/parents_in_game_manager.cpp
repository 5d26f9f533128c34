/*
 * Fills three sliders with the current sound, music and caption values when the component is
 * enabled, and writes a value back when the matching UI action fires. Leaving goes one way: Close
 * sets a flag, starts the exit fade if the object has one, and the fade's completion event leads
 * to the change to Title. Sliders and fade are looked up through references at each use, and a
 * missing one is skipped.
 */
#include "frontend/parents_in_game_manager.h"

#include <cmath>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_action.h"
#include "gameplay/manager_game.h"
#include "gameplay/screen_fade_transition.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<ParentsInGameManager> REGISTER{"ParentsInGameManager",
                                                               "Fennick.ParentsInGameManager"};
const engine::RegisterUiAction<ParentsInGameManager> VOICE{"ParentsInGameManager", "MuteVoiceSFX",
                                                           &ParentsInGameManager::MuteVoiceSFX};
const engine::RegisterUiAction<ParentsInGameManager> MUSIC{"ParentsInGameManager", "MuteMusic",
                                                           &ParentsInGameManager::MuteMusic};
const engine::RegisterUiAction<ParentsInGameManager> CAPTIONS{
    "ParentsInGameManager", "SetCountCaptions", &ParentsInGameManager::SetCountCaptions};
const engine::RegisterUiAction<ParentsInGameManager> CLOSE{"ParentsInGameManager", "Close",
                                                           &ParentsInGameManager::Close};

// Halves go to the even neighbour, as the sliders round.
int32_t Round(float value) {
  // nearbyint follows the current rounding mode, by default ties to even: 0.5 gives 0, 1.5 gives 2
  // and 2.5 gives 2.
  return static_cast<int32_t>(std::nearbyint(value));
}
}  // namespace

void ParentsInGameManager::Fields(engine::FieldIO& io) {
  io("sliderVoiceSFX", sliderVoiceSFX);
  io("sliderMusic", sliderMusic);
  io("sliderCaptions", sliderCaptions);
}

void ParentsInGameManager::OnEnable() {
  if (engine::Slider* s = sliderVoiceSFX.Get())
    s->SetValueWithoutNotify(static_cast<float>(ManagerGame::MUTED_SFX_VALUE));
  if (engine::Slider* s = sliderMusic.Get())
    s->SetValueWithoutNotify(static_cast<float>(ManagerGame::MUTED_MUSIC_VALUE));
  // An unset key reads as on, the same default PrivacyPanel::Refresh uses for this key, so both
  // screens agree before anything has been stored.
  if (engine::Slider* s = sliderCaptions.Get())
    s->SetValueWithoutNotify(GetServices().Settings().GetFlag(KEY_COUNT_CAPTIONS, true) ? 1.0f
                                                                                        : 0.0f);
}

void ParentsInGameManager::OnStart() {
  screenFadeTransition = GetGameObject().GetComponent<ScreenFadeTransition>();
  if (ScreenFadeTransition* fade = screenFadeTransition.Get()) fade->Enter(0.0f);
}

void ParentsInGameManager::MuteVoiceSFX() {
  if (engine::Slider* s = sliderVoiceSFX.Get()) ManagerGame::MuteSFX(Round(s->Value()));
}

void ParentsInGameManager::MuteMusic() {
  if (engine::Slider* s = sliderMusic.Get()) ManagerGame::MuteMusic(Round(s->Value()));
}

void ParentsInGameManager::SetCountCaptions() {
  // Stores exactly 0 or 1: a slider at 0.6 rounds to 1 and stores 1, while 0.5 rounds to 0 and
  // stores 0.
  if (engine::Slider* s = sliderCaptions.Get())
    GetServices().Settings().SetInt(KEY_COUNT_CAPTIONS, Round(s->Value()) > 0 ? 1 : 0);
}

void ParentsInGameManager::Close() {
  // The flag is not cleared again in this class, so a second press during the fade cannot start
  // another exit.
  if (closing) return;
  closing = true;
  ScreenFadeTransition* fade = screenFadeTransition.Get();
  if (!fade) {
    ManagerGame::ChangeScene(ManagerGame::SCENES::Title);
    return;
  }
  // Subscribing before Exit means that a completion raised within that call is still heard.
  fade->Event_ExitComplete.AddUnique(this, &ParentsInGameManager::OnCloseCompelte);
  fade->Exit(0.0f);
}

void ParentsInGameManager::OnCloseCompelte() {
  // Unsubscribes first, so a later completion of the same fade does not change the scene again.
  if (ScreenFadeTransition* fade = screenFadeTransition.Get())
    fade->Event_ExitComplete.Remove(this, &ParentsInGameManager::OnCloseCompelte);
  ManagerGame::ChangeScene(ManagerGame::SCENES::Title);
}

}  // namespace Fennick
