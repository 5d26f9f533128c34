#pragma once
// The values every scene shares, for the whole run: the scene list and scene change,
// the current Tallo number (mirrored in stored settings), the roster size, the two
// sound switches and the voice mixer. ManagerGame, which runs the Game scene, derives
// from this, so the game writes them as ManagerGame::SCENE, ManagerGame::TALLO_NUMBER()
// and so on; the folders below the game (the Tallos, their voices, the mixer set-up)
// reach them here without depending on the game.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class AsyncSceneLoad;
}

namespace Fennick {

class GameWideState {
 public:
  enum class SCENES { Loading = 0, Title = 1, Parents = 2, Game = 3 };

  static constexpr const char* VOICE_VOLUME_PARAMETER = "TLVOVolume";
  // Voice mixer levels in decibels for the switch off and on: off really silences it.
  static constexpr float VOICE_OFF_DB = -80.0f;
  static constexpr float VOICE_ON_DB = 0.0f;

  static std::string SCENE;
  // The voice mixer ("TLVOMixer") and the group every Tallo voice plays through
  // ("TLVOMixer/TLVO"); empty until a scene's AudioMixerSetup fills them.
  static std::string TL_VO_AUDIOMIXER;
  static std::string TL_VO_AUDIOMIXER_GROUP;
  static int32_t MUTED_SFX_VALUE;
  static int32_t MUTED_MUSIC_VALUE;

  static int32_t TALLO_NUMBER() { return talloNumber; }
  static int32_t TalloTotal() { return TALLO_TOTAL; }
  static std::string_view SceneName(SCENES scene);
  // Opens Title, Parents or Game through the loading scene (directly while there is
  // none). Other scenes and a second request while one loads are refused with a log line.
  static void ChangeScene(SCENES newScene);
  static bool IsChangingScene();
  static void MuteSFX(int32_t sliderValue);
  static void MuteMusic(int32_t sliderValue);
  // Sets the voice mixer's "TLVOVolume" from MUTED_SFX_VALUE; nothing while no mixer is
  // known.
  static void ApplyVoiceVolume();

 protected:
  // Written by the Game scene's manager only.
  static void SetTalloNumber(int32_t value);

  static int32_t TALLO_TOTAL;
  static int32_t talloNumber;
  static constexpr const char* KEY_TALLO_NUMBER = "KEY_TALLO_NUMBER";

 private:
  static void MutePlaylists(bool mute);
  static std::shared_ptr<engine::AsyncSceneLoad>& SceneLoad();
};

}  // namespace Fennick
