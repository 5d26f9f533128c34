#pragma once
// Runs the Game scene: the child either chooses a Tallo (the camera rests on it; it
// waves and says hello) or counts figures for it (the camera shifts aside, each tap
// lights one more cube and the narrator counts; at the full count the Tallo
// celebrates, a reward video may play and the camera glides on). It wires the other
// game components together, keeps the current Tallo number stored on the device and
// leaves the scene through a screen fade.
//
// The values every scene shares (the scene list and scene change, the current Tallo
// number, the roster size, the sound switches and the voice mixer) are its base's,
// GameWideState, and read as its own: ManagerGame::SCENE, ManagerGame::TALLO_NUMBER().
//
// Keys: Space or Return does the one thing the game waits for (tap the current Tallo,
// count the next figure, press replay); Left and Right are the arrows (UIArrows).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "common/game_wide_state.h"
#include "engine/input/pointer_handler.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace Fennick {

class CameraManager;
class CountCaption;
class ItemManager;
class ItemSoundManager;
class ScreenFadeTransition;
class TalloBuilder;
class TalloController;
class Tutorial;
class UIArrows;
class VideoPlayerManager;

class ManagerGame : public engine::Component, public engine::KeyHandler, public GameWideState {
 public:
  enum class GameState { TalloSelection = 0, ItemCounting = 1 };

  static constexpr const char* KEY_COUNT_CAPTIONS = "COUNT_CAPTIONS";

  void OnClick_Home();
  GameState CurrentState() const { return currentState; }
  TalloController* CurrentBlock() const;
  // The reward video is open (its close is awaited).
  bool IsVideoOpen() const { return awaitingVideo; }

  void OnKeyDown(const std::string& key) override;
  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void OnUIArrow(int32_t direction);
  void OnUIReplay();
  void OnTalloClicked(TalloController* controller);
  void OnCameraMoveComplete();
  void OnCameraMoveToCharacterOffsetComplete();
  void OnItemCounted(int32_t talloNum, int32_t countIndex);
  void OnScreenEnterComplete();
  void OnTutorialComplete();
  void OnVideoClosed();
  void OnTransitionExitComplete();

  void MoveCamera(glm::vec3 pos, bool instant);
  void MoveToCharacter(int32_t direction);
  void MoveToCloud();
  void ResetCurrentBlockAndState();
  engine::Routine DoCelebration(int32_t talloId);

  void ShowRewardVideo();
  void CloseRewardVideo();
  void DropVideoHandlers();
  void ShowCountCaption(int32_t count);
  void PlaceCountCaption();

  float celebrationDelay = 0.5f;
  float celebrationDuration = 2.5f;
  std::string narratorBus;
  std::string audioWellDone;
  std::string voWellDone;  // the spoken well-done line, a localised group
  float voWellDoneDelay = 1.0f;
  float tlCatchphraseDelay = 0.3f;
  engine::Ref<CountCaption> countCaption;

  engine::Ref<UIArrows> uiArrows;
  engine::Ref<CameraManager> cameraManager;
  engine::Ref<TalloBuilder> talloBuilder;
  engine::Ref<ItemSoundManager> soundManager;
  engine::Ref<ItemManager> itemManager;
  engine::Ref<VideoPlayerManager> videoPlayerManager;
  engine::Ref<ScreenFadeTransition> screenFade;
  engine::Ref<Tutorial> tutorial;
  engine::Ref<TalloController> currentBlock;
  GameState currentState = GameState::TalloSelection;
  engine::RoutineHandle celebrationRoutine;
  bool awaitingVideo = false;
};

std::span<const std::string_view> EnumNames(ManagerGame::GameState);

}  // namespace Fennick
