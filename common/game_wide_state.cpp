/*
 * Holds the values shared across scenes as statics and turns requests into calls on the engine's
 * services. A scene change passes its checks first, then records its target and starts an
 * asynchronous load, whose handle tells later requests whether one is still running. The sound
 * switches store their slider value before acting on it, because the voice level and the music
 * state are worked out again from the stored values.
 */
#include "common/game_wide_state.h"

#include "engine/app/scene_manager.h"
#include "engine/audio/audio_manager.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings.h"

namespace Fennick {

std::string GameWideState::SCENE;
std::string GameWideState::TL_VO_AUDIOMIXER;
std::string GameWideState::TL_VO_AUDIOMIXER_GROUP;
int32_t GameWideState::MUTED_SFX_VALUE = 1;
int32_t GameWideState::MUTED_MUSIC_VALUE = 1;
int32_t GameWideState::TALLO_TOTAL = 0;
int32_t GameWideState::talloNumber = 0;

// A reference to the one handle of the run, so that ChangeScene can replace it. It is empty until
// the first load.
std::shared_ptr<engine::AsyncSceneLoad>& GameWideState::SceneLoad() {
  static std::shared_ptr<engine::AsyncSceneLoad> load;
  return load;
}

void GameWideState::SetTalloNumber(int32_t value) {
  talloNumber = value;
  engine::Services::OfRun().Settings().SetInt(KEY_TALLO_NUMBER, value);
}

std::string_view GameWideState::SceneName(SCENES scene) {
  switch (scene) {
    case SCENES::Loading:
      return "Loading";
    case SCENES::Title:
      return "Title";
    case SCENES::Parents:
      return "Parents";
    case SCENES::Game:
      return "Game";
  }
  // Reached when an integer outside the enumeration was cast to SCENES; ChangeScene then logs the
  // number instead of a name.
  return "";
}

bool GameWideState::IsChangingScene() {
  const auto& load = SceneLoad();
  return load && !load->IsDone();
}

void GameWideState::ChangeScene(SCENES newScene) {
  const std::string name(SceneName(newScene));
  if (newScene != SCENES::Title && newScene != SCENES::Parents && newScene != SCENES::Game) {
    engine::Log::Error(
        "[ManagerGame] ChangeScene: only Title, Parents and Game can be opened. Scene=" +
        (name.empty() ? std::to_string(static_cast<int>(newScene)) : name));
    return;
  }
  if (IsChangingScene()) {
    engine::Log::Warning(
        "[ManagerGame] ChangeScene: a scene is already loading; request ignored. Scene=" + name);
    return;
  }
  engine::SceneManager* scenes = engine::Services::OfRun().FindScenes();
  if (!scenes) {
    engine::Log::Error("[ManagerGame] ChangeScene: no scene manager is running. Scene=" + name);
    return;
  }
  // Set after the refusals above, so a refused request leaves the earlier target in place. It
  // names the final scene even when the loading scene opens first: for Game, SCENE is "Game" while
  // "Loading" is being loaded.
  SCENE = name;
  const bool hasLoading = scenes->BuildIndexOf("Loading") >= 0;
  SceneLoad() = scenes->LoadSceneAsync(hasLoading ? "Loading" : name);
}

void GameWideState::MuteSFX(int32_t sliderValue) {
  MUTED_SFX_VALUE = sliderValue;
  engine::AudioManager& audio = engine::Services::OfRun().Audio();
  if (sliderValue <= 0) {
    audio.MuteAll();
  } else {
    audio.UnmuteAll();
  }
  // Reads MUTED_SFX_VALUE, so the new value has to be stored before this call.
  ApplyVoiceVolume();
  // Unmuting everything must not bring back music that its own switch has muted.
  MutePlaylists(MUTED_MUSIC_VALUE <= 0);
}

void GameWideState::MuteMusic(int32_t sliderValue) {
  MUTED_MUSIC_VALUE = sliderValue;
  MutePlaylists(sliderValue <= 0);
}

void GameWideState::MutePlaylists(bool mute) {
  engine::AudioManager& audio = engine::Services::OfRun().Audio();
  if (mute) {
    audio.MuteAllPlaylists();
  } else {
    audio.UnmuteAllPlaylists();
  }
}

void GameWideState::ApplyVoiceVolume() {
  if (TL_VO_AUDIOMIXER.empty()) return;
  engine::Services::OfRun().Audio().SetMixerFloat(TL_VO_AUDIOMIXER, VOICE_VOLUME_PARAMETER,
                                                MUTED_SFX_VALUE > 0 ? VOICE_ON_DB : VOICE_OFF_DB);
}

}  // namespace Fennick
