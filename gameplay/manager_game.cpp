/*
 * Runs the counting game as a loop over numbered Tallos with two states. When the camera arrives,
 * the current Tallo becomes tappable; a tap switches to counting and moves the camera aside, and
 * the end of that move brings in the figures. Each counted figure updates glow, narration and
 * caption, and the count that equals the Tallo's number starts the celebration, which leads to the
 * next Tallo or the closing fanfare. The steps are linked by events from sibling components, so
 * talloNumber, currentBlock, currentState and awaitingVideo carry the position between callbacks.
 * A turn is left through ResetCurrentBlockAndState, which can undo it at any stage.
 */
#include "gameplay/manager_game.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "character/tallo.h"
#include "common/analytics_helper.h"
#include "engine/app/scene_manager.h"
#include "engine/audio/audio_manager.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/ui/ui_action.h"
#include "engine/world.h"
#include "gameplay/camera_manager.h"
#include "gameplay/count_caption.h"
#include "gameplay/counting_item_group.h"
#include "gameplay/item.h"
#include "gameplay/item_manager.h"
#include "gameplay/screen_fade_transition.h"
#include "gameplay/tallo_builder.h"
#include "gameplay/tallo_controller.h"
#include "gameplay/tutorial.h"
#include "gameplay/ui_arrows.h"
#include "media/item_sound_manager.h"
#include "media/video_player_manager.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<ManagerGame> REGISTER{"ManagerGame", "Fennick.ManagerGame"};
const engine::RegisterUiAction<ManagerGame> HOME{"ManagerGame", "OnClick_Home",
                                                 &ManagerGame::OnClick_Home};

// A missing component is logged and leaves an empty reference, so the methods below test each
// reference before using it and the rest of the game keeps running.
template <class T>
engine::Ref<T> Fetch(const engine::GameObject& go) {
  T* component = go.GetComponent<T>();
  if (!component) {
    engine::Log::Error("[ManagerGame] OnCreate: a game component is missing. Object=" +
                       go.GetTransform().Path());
  }
  return component;
}

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values other than EOF, which a plain char can hold,
  // hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

std::span<const std::string_view> EnumNames(ManagerGame::GameState) {
  // Static, because the returned span only points at the array and would dangle if it were a
  // local.
  static constexpr std::array<std::string_view, 2> NAMES = {"TalloSelection", "ItemCounting"};
  return NAMES;
}

// ---- The scene's loop ------------------------------------------------------------

void ManagerGame::Fields(engine::FieldIO& io) {
  io("celebrationDelay", celebrationDelay);
  io("celebrationDuration", celebrationDuration);
  io("narratorBus", narratorBus);
  io("audioWellDone", audioWellDone);
  io("voWellDone", voWellDone);
  io("voWellDoneDelay", voWellDoneDelay);
  io("tlCatchphraseDelay", tlCatchphraseDelay);
  io("countCaption", countCaption);
}

void ManagerGame::State(engine::FieldIO& io) {
  io("TALLO_NUMBER", talloNumber);
  io("TALLO_TOTAL", TALLO_TOTAL);
  io("SCENE", SCENE);
  io("MUTED_SFX_VALUE", MUTED_SFX_VALUE);
  io("MUTED_MUSIC_VALUE", MUTED_MUSIC_VALUE);
  io("TL_VO_AUDIOMIXER", TL_VO_AUDIOMIXER);
  io("TL_VO_AUDIOMIXER_GROUP", TL_VO_AUDIOMIXER_GROUP);
  io("currentState", currentState);
  const TalloController* block = currentBlock.Get();
  // 0 stands for no current block, as Tallo numbers begin at 1.
  io("currentBlock", block ? block->TalloNum() : 0);
  // The handle stays set after the routine has run to its end and is cleared only by a reset, so
  // IsSet alone would keep reporting a celebration.
  io("celebrating",
     celebrationRoutine.IsSet() && GetWorld().Routines().IsRunning(celebrationRoutine));
  io("videoOpen", awaitingVideo);
}

TalloController* ManagerGame::CurrentBlock() const {
  return currentBlock.Get();
}

void ManagerGame::OnCreate() {
  const engine::GameObject& go = GetGameObject();
  uiArrows = Fetch<UIArrows>(go);
  cameraManager = Fetch<CameraManager>(go);
  talloBuilder = Fetch<TalloBuilder>(go);
  soundManager = Fetch<ItemSoundManager>(go);
  itemManager = Fetch<ItemManager>(go);
  videoPlayerManager = Fetch<VideoPlayerManager>(go);
  screenFade = Fetch<ScreenFadeTransition>(go);
  tutorial = Fetch<Tutorial>(go);
  currentState = GameState::TalloSelection;
  engine::Settings& settings = GetServices().Settings();
  // Without a stored number the game starts at Tallo 1. The upper bound is checked in OnStart,
  // because the size of the roster is known only once the Tallos have been built.
  SetTalloNumber(settings.HasKey(KEY_TALLO_NUMBER) ? settings.GetInt(KEY_TALLO_NUMBER, 1) : 1);
  MuteSFX(MUTED_SFX_VALUE);
  MuteMusic(MUTED_MUSIC_VALUE);
}

// Attaches the handlers before the first camera move and before the fade starts, so one that
// finishes at once is still heard. The roster is built before the arrows are given its size and
// before the stored number is checked against it.
void ManagerGame::OnStart() {
  if (UIArrows* arrows = uiArrows.Get()) {
    arrows->Event_ArrowClicked.Add(this, &ManagerGame::OnUIArrow);
    arrows->Event_Replay.Add(this, &ManagerGame::OnUIReplay);
  }
  if (CameraManager* camera = cameraManager.Get()) {
    camera->Event_MoveComplete.Add(this, &ManagerGame::OnCameraMoveComplete);
    camera->Event_MoveToPanelComplete.Add(this,
                                          &ManagerGame::OnCameraMoveToCharacterOffsetComplete);
  }
  if (ItemManager* items = itemManager.Get())
    items->Event_Count.Add(this, &ManagerGame::OnItemCounted);
  if (Tutorial* t = tutorial.Get())
    t->Event_TutorialComplete.Add(this, &ManagerGame::OnTutorialComplete);

  TalloBuilder* builder = talloBuilder.Get();
  if (builder) builder->BuildTallos(TL_VO_AUDIOMIXER_GROUP);
  TALLO_TOTAL = builder ? static_cast<int32_t>(builder->Tallos().size()) : 0;
  engine::Log::Info("TALLO_TOTAL=" + std::to_string(TALLO_TOTAL));
  if (UIArrows* arrows = uiArrows.Get()) arrows->Init(TALLO_TOTAL);
  if (builder) {
    for (const auto& [number, ref] : builder->Tallos()) {
      if (TalloController* controller = ref.Get()) {
        controller->Event_Click.Add(this, &ManagerGame::OnTalloClicked);
      }
    }
  }
  // A stored number outside the roster is brought back into it, and stored so.
  if (talloNumber <= 0) SetTalloNumber(1);
  // A stored 12 with ten Tallos becomes 10. An empty roster makes it 0, and the test below then
  // skips the first block.
  if (talloNumber > TALLO_TOTAL) SetTalloNumber(TALLO_TOTAL);
  if (talloNumber > 0 && builder) {
    currentBlock = builder->GetTallo(talloNumber);
    if (TalloController* block = currentBlock.Get()) {
      // The first Tallo gets the same three calls that OnCameraMoveComplete makes on later
      // arrivals.
      block->EnableInteractivity(true);
      block->PlayAnimationWave(0.0f);
      block->AudioPlayHello();
      MoveCamera(block->GetTransform().Position(), true);
    } else {
      engine::Log::Info("[ManagerGame] starting with bad number.");
    }
  }
  if (ScreenFadeTransition* fade = screenFade.Get()) {
    fade->Event_EnterComplete.Add(this, &ManagerGame::OnScreenEnterComplete);
    fade->Enter(0.0f);
  }
}

void ManagerGame::OnDestroy() {
  // Cleared so that a close arriving during teardown cannot move the game on.
  awaitingVideo = false;
  DropVideoHandlers();
}

void ManagerGame::MoveCamera(glm::vec3 pos, bool instant) {
  if (CameraManager* camera = cameraManager.Get()) camera->Move(pos, talloNumber, instant);
}

// Acts once. The handler removes itself because the fade enters again when a scene change fails,
// and that must not start the tutorial a second time.
void ManagerGame::OnScreenEnterComplete() {
  if (ScreenFadeTransition* fade = screenFade.Get()) {
    fade->Event_EnterComplete.Remove(this, &ManagerGame::OnScreenEnterComplete);
  }
  Tutorial* t = tutorial.Get();
  if (!t || t->HasSeenTutorial()) {
    OnTutorialComplete();
    return;
  }
  TalloBuilder* builder = talloBuilder.Get();
  if (!builder) return;
  const auto it = builder->Tallos().find(1);
  if (it == builder->Tallos().end() || !it->second) return;
  // The hand taps where Tallo 1 stands; the spotlight lights all of it.
  t->SetSpotlight(Quillon::Tallo::Tallo::GetBounds(it->second->GetGameObject()));
  t->ShowTutorial1(cameraManager ? cameraManager->Camera() : nullptr,
                   it->second->GetTransform().Position());
}

// Reached through the event when the tutorial ends, or called directly when there is no tutorial
// or it has been seen already.
void ManagerGame::OnTutorialComplete() {
  if (Tutorial* t = tutorial.Get()) {
    t->Event_TutorialComplete.Remove(this, &ManagerGame::OnTutorialComplete);
  }
  if (UIArrows* arrows = uiArrows.Get()) arrows->StarListeningForIdle();
}

// Serves taps on a Tallo and the keyboard. The first tap opens the counting; later taps during
// counting change the shape of the Tallo and let it speak, without touching the count.
void ManagerGame::OnTalloClicked(TalloController* controller) {
  if (!controller) return;
  if (controller->TalloNum() != talloNumber) SetTalloNumber(controller->TalloNum());
  if (currentState == GameState::TalloSelection) {
    // The first step asked for this tap: its cover and hand leave now.
    if (Tutorial* t = tutorial.Get(); t && !t->HasSeenTutorial()) t->FinishStep();
    // Set before the camera moves, because the handler for the end of that move does nothing in
    // any other state.
    currentState = GameState::ItemCounting;
    if (CameraManager* camera = cameraManager.Get()) camera->MoveToCharacterOffset();
    if (ItemSoundManager* sounds = soundManager.Get()) sounds->PlaySFXTalloClick();
  } else {
    const int32_t number = controller->TalloNum();
    // Tallo 1 skips the shape change and only speaks.
    if (number >= 2) {
      if (ItemSoundManager* sounds = soundManager.Get()) sounds->PlaySFXTalloClick();
      // Read before the shape changes, since UpdateBlockShape can return a different controller.
      // If three blocks were lit, Glow(3) lights three on the new shape too.
      const int32_t glowCount = controller->GlowCount();
      if (TalloBuilder* builder = talloBuilder.Get()) {
        if (TalloController* changed = builder->UpdateBlockShape(number)) controller = changed;
      }
      controller->Glow(glowCount);
    }
    controller->AudioPlayCatchphrase(tlCatchphraseDelay);
  }
  // Stores the controller that came out of a shape change, and does so before the caption is
  // placed, because PlaceCountCaption reads the Tallo from currentBlock.
  currentBlock = controller;
  PlaceCountCaption();
}

void ManagerGame::OnCameraMoveToCharacterOffsetComplete() {
  // An arrow or Home can end the turn while the camera is still on its way; the reset has then put
  // the state back, and no figures may appear.
  if (currentState != GameState::ItemCounting) return;
  ItemManager* items = itemManager.Get();
  if (!items) return;
  // Stays null if the number has no group, which also skips the second tutorial step.
  Item* firstItem = nullptr;
  items->ShowItems(talloNumber, cameraManager ? cameraManager->Camera() : nullptr, firstItem);
  Tutorial* t = tutorial.Get();
  if (t && firstItem && !t->HasSeenTutorial()) {
    // The figure is still popping in: the spotlight is sized for it at full size.
    const engine::Transform* group = firstItem->GetTransform().Parent();
    // Uses the world scale of the parent, because the figure's own scale is still changing. A
    // group scale of 0.5 gives a spotlight of 0.7, and a figure without a parent gets 1.4.
    const float size = 1.4f * (group ? group->LossyScale().x : 1.0f);
    t->SetSpotlight({firstItem->GetTransform().Position(), glm::vec3(size)});
    t->ShowTutorial2(cameraManager ? cameraManager->Camera() : nullptr,
                     firstItem->GetTransform().Position());
  }
}

// A mismatch in numbers is only logged; the figure still counts, and the end of the turn is judged
// by talloNumber.
void ManagerGame::OnItemCounted(int32_t talloNum, int32_t countIndex) {
  if (talloNum != talloNumber) {
    engine::Log::Error("[ManagerGame] OnPuffetCount: Tallo Id's do not match. " +
                       std::to_string(talloNumber) + " > " + std::to_string(talloNum));
  }
  if (TalloController* block = currentBlock.Get()) block->Glow(countIndex);
  if (ItemSoundManager* sounds = soundManager.Get())
    sounds->PlayNarratorCounting(talloNum, countIndex);
  ShowCountCaption(countIndex);
  // The second step asked for a figure to be counted: it ends with the count.
  if (Tutorial* t = tutorial.Get(); t && !t->HasSeenTutorial()) t->FinishStep();
  // The count starts at 1, so Tallo 4 celebrates on the fourth figure. The handle is kept so that
  // a reset can stop the routine during its waits.
  if (countIndex == talloNumber) celebrationRoutine = StartRoutine(DoCelebration(talloNumber));
}

// Waits so that the last count can be heard and seen, celebrates, then clears the figures before
// the video or the next move. A reset during either wait stops it, so the later steps do not reach
// the next turn.
engine::Routine ManagerGame::DoCelebration(int32_t talloId) {
  co_await engine::WaitForSeconds(celebrationDelay);
  if (TalloController* block = currentBlock.Get()) block->PlayAnimationCelebration(0.0f);
  if (ItemManager* items = itemManager.Get()) items->ItemsComplete(talloNumber);
  if (ItemSoundManager* sounds = soundManager.Get()) sounds->PlaySFXCelebration();
  co_await engine::WaitForSeconds(celebrationDuration);
  if (ItemManager* items = itemManager.Get()) items->HideItems(talloNumber);
  if (ItemSoundManager* sounds = soundManager.Get()) sounds->PlaySFXShowVideo();
  // Has to be set before either branch, because OnVideoClosed does nothing while it is false.
  awaitingVideo = true;
  // The clips are in English; every other language moves on at once.
  if (Lower(GetServices().Localization().SelectedLocale().code) == "en") {
    ShowRewardVideo();
  } else {
    OnVideoClosed();
  }
  // Logs the number passed in at the start, because talloNumber may already be the next Tallo's
  // when the turn moved on without a video.
  QN::AnalyticsHelper::LogEvent("tl_complete", "tl", talloId);
}

// The finished event, the closed event and the paths without a video all end here. One clip can
// raise both events, so the flag makes sure the game moves on by one Tallo and not two.
void ManagerGame::OnVideoClosed() {
  DropVideoHandlers();
  // Only the first close acts; a reset may already have dropped the handlers.
  if (!awaitingVideo) return;
  awaitingVideo = false;
  if (TalloController* block = currentBlock.Get()) block->ResetGlow();
  // With ten Tallos, a finished turn on 4 leads to 5, and one on 10 leads to the closing fanfare.
  if (talloNumber < TALLO_TOTAL) {
    MoveToCharacter(1);
  } else {
    MoveToCloud();
  }
}

// Brings the game back to selection from any point of a turn. The celebration is stopped first so
// that it cannot continue into the cleanup, and currentBlock is kept until the camera reaches the
// next Tallo.
void ManagerGame::ResetCurrentBlockAndState() {
  if (celebrationRoutine.IsSet()) StopRoutine(celebrationRoutine);
  celebrationRoutine = {};
  CloseRewardVideo();
  if (TalloController* block = currentBlock.Get()) {
    block->StopVO();
    block->ResetGlow();
  }
  if (TalloBuilder* builder = talloBuilder.Get()) {
    for (const auto& [number, ref] : builder->Tallos()) {
      if (TalloController* controller = ref.Get()) {
        controller->StopVO();
        controller->ResetGlow();
        // Switched off for the whole roster; only the Tallo the camera arrives at is switched on
        // again.
        controller->EnableInteractivity(false);
      }
    }
  }
  if (ItemManager* items = itemManager.Get()) items->HideItems(talloNumber);
  currentState = GameState::TalloSelection;
}

void ManagerGame::MoveToCharacter(int32_t direction) {
  // Comes before the number changes below, because the reset hides the figures of the current
  // talloNumber.
  ResetCurrentBlockAndState();
  // The number never passes the last Tallo (OnUIArrow bounces there instead).
  const int32_t next = std::min(talloNumber + direction, TALLO_TOTAL);
  // Keeps the number at 1 or above: going back from Tallo 1 gives 0 and then 1, so the camera
  // returns to the same Tallo. With an empty roster the result is 1 against a total of 0, which
  // the next test catches.
  SetTalloNumber(std::max(next, 1));
  if (talloNumber > TALLO_TOTAL) {
    engine::Log::Info("Wants to meove to the bubble.");
    return;
  }
  TalloBuilder* builder = talloBuilder.Get();
  if (!builder) return;
  if (TalloController* controller = builder->GetTallo(talloNumber)) {
    MoveCamera(controller->GetTransform().Position(), false);
  }
}

void ManagerGame::OnCameraMoveComplete() {
  if (talloNumber > TALLO_TOTAL) return;
  TalloBuilder* builder = talloBuilder.Get();
  // The block changes on arrival, not on departure. During the move it is still the old one, with
  // its interactivity switched off by the reset, so OnKeyDown does not take it for a tap.
  currentBlock = builder ? builder->GetTallo(talloNumber) : nullptr;
  if (TalloController* block = currentBlock.Get()) {
    block->EnableInteractivity(true);
    block->PlayAnimationWave(0.0f);
    block->AudioPlayHello();
  } else {
    engine::Log::Error("[ManagerGame] OnCameraMoveComplete: currentBlock is null. Number=" +
                       std::to_string(talloNumber));
  }
  if (UIArrows* arrows = uiArrows.Get()) arrows->ShowArrows(0);
}

// Ends the row after the last Tallo. talloNumber stays at the last one, so a forward arrow
// bounces, and the replay button leads back to the start.
void ManagerGame::MoveToCloud() {
  ResetCurrentBlockAndState();
  engine::AudioManager& audio = GetServices().Audio();
  audio.Play(audioWellDone, 1.0f, 0.2f, &GetGameObject());
  // The narrator says well done in the child's language over the fanfare.
  if (!voWellDone.empty()) audio.Play(voWellDone, 1.0f, voWellDoneDelay, &GetGameObject());
  if (UIArrows* arrows = uiArrows.Get()) arrows->ShowReplayButton(0.4f);
}

void ManagerGame::OnUIArrow(int32_t direction) {
  Tutorial* t = tutorial.Get();
  // Arrows have no effect until the tutorial has been seen, so its steps cannot be left halfway.
  if (t && !t->HasSeenTutorial()) return;
  // Past the last Tallo the row ends: the camera bounces and the last Tallo stays
  // current, its turn (or the replay button) untouched.
  if (direction > 0 && TALLO_TOTAL > 0 && talloNumber >= TALLO_TOTAL) {
    engine::Log::Info("Wants to meove to the bubble.");
    if (CameraManager* camera = cameraManager.Get()) camera->Bounce(direction);
    return;
  }
  if (UIArrows* arrows = uiArrows.Get()) arrows->ShowArrows(direction);
  // The reset stops the voices of the Tallos themselves; the narrator's bus has to be stopped
  // separately or a count could be heard over the move.
  GetServices().Audio().StopBus(narratorBus);
  MoveToCharacter(direction);
}

// With the number already at 1, a direction of 0 makes MoveToCharacter reset the turn and travel
// to Tallo 1.
void ManagerGame::OnUIReplay() {
  SetTalloNumber(1);
  MoveToCharacter(0);
}

void ManagerGame::OnClick_Home() {
  ResetCurrentBlockAndState();
  ScreenFadeTransition* fade = screenFade.Get();
  if (!fade) {
    ChangeScene(SCENES::Title);
    return;
  }
  // Home can be pressed again before the fade has ended; AddUnique keeps the scene change to a
  // single call.
  fade->Event_ExitComplete.AddUnique(this, &ManagerGame::OnTransitionExitComplete);
  fade->Exit(0.0f);
}

void ManagerGame::OnTransitionExitComplete() {
  if (ScreenFadeTransition* fade = screenFade.Get()) {
    fade->Event_ExitComplete.Remove(this, &ManagerGame::OnTransitionExitComplete);
  }
  ChangeScene(SCENES::Title);
  // A change that could not start (no such scene) must not leave the screen covered.
  if (!IsChangingScene()) {
    if (ScreenFadeTransition* fade = screenFade.Get()) fade->Enter(0.0f);
  }
}

// Gives one key the meaning of whatever is on screen, tested in this order: the replay button, an
// awaited video, the Tallo to choose, the next figure to count. The first two come first because
// currentState does not tell them apart from an ordinary turn.
void ManagerGame::OnKeyDown(const std::string& key) {
  if (key != "Space" && key != "Return") return;
  if (UIArrows* arrows = uiArrows.Get(); arrows && arrows->IsReplayShown()) {
    arrows->OnClick_Replay();
    return;
  }
  if (awaitingVideo) {
    // As a quit control: the panel closes and then moves the game on.
    VideoPlayerManager* video = videoPlayerManager.Get();
    if (video && video->IsShowing()) {
      video->Close();
    } else {
      // The flag is set but no panel is showing, so no close event can be expected and the turn is
      // moved on directly.
      OnVideoClosed();
    }
    return;
  }
  TalloController* block = currentBlock.Get();
  if (currentState == GameState::TalloSelection) {
    if (block && block->IsInteractive()) OnTalloClicked(block);
    return;
  }
  if (ItemManager* items = itemManager.Get()) {
    if (CountingItemGroup* group = items->CurrentGroup()) {
      // Presses the figure as a pointer would, so the count, the glow and the celebration follow
      // the usual path.
      if (Item* next = group->NextCountable()) next->Press();
    }
  }
}

// ---- The reward video ---------------------------------------------------------------

void ManagerGame::ShowRewardVideo() {
  // A missing or busy panel is treated like a video that has already closed, so the turn still
  // moves on.
  VideoPlayerManager* video = videoPlayerManager.Get();
  // A panel still closing from an earlier turn would refuse the clip and never answer.
  if (!video || video->IsShowing()) {
    if (video) {
      engine::Log::Warning(
          "[ManagerGame] DoCelebration: the video panel is still closing; no video. Number=" +
          std::to_string(talloNumber));
    }
    OnVideoClosed();
    return;
  }
  video->Event_VideoFinished.AddUnique(this, &ManagerGame::OnVideoClosed);
  video->Event_VideoClosed.AddUnique(this, &ManagerGame::OnVideoClosed);
  video->Show(talloNumber);
}

// A reset closes an open video and drops its handlers, so a clip that ends later
// cannot move the game on a second time.
void ManagerGame::CloseRewardVideo() {
  if (!awaitingVideo) return;
  // The flag and the handlers go before Close, because a closed event raised by it would otherwise
  // reach OnVideoClosed and start another move in the middle of the reset.
  awaitingVideo = false;
  DropVideoHandlers();
  if (VideoPlayerManager* video = videoPlayerManager.Get(); video && video->IsShowing()) {
    video->Close();
  }
}

// Called from teardown, from a reset and from OnVideoClosed itself, so it also runs when no
// handler is attached.
void ManagerGame::DropVideoHandlers() {
  if (VideoPlayerManager* video = videoPlayerManager.Get()) {
    video->Event_VideoFinished.Remove(this, &ManagerGame::OnVideoClosed);
    video->Event_VideoClosed.Remove(this, &ManagerGame::OnVideoClosed);
  }
}

void ManagerGame::ShowCountCaption(int32_t count) {
  // Read again at each count, so a changed setting takes effect with the next figure.
  if (!GetServices().Settings().GetFlag(KEY_COUNT_CAPTIONS, true)) return;
  CountCaption* caption = countCaption.Get();
  TalloController* block = currentBlock.Get();
  Quillon::Tallo::Tallo* tallo = block ? block->GetTallo() : nullptr;
  if (!caption || !tallo) return;
  const ItemManager* items = itemManager.Get();
  caption->Show(count, *tallo, items ? items->CurrentGroup() : nullptr,
                cameraManager ? cameraManager->Camera() : nullptr);
}

// A caption on show moves when the Tallo takes another shape, so it stays clear of it.
void ManagerGame::PlaceCountCaption() {
  // Reads the Tallo through currentBlock, so it has to run after OnTalloClicked has stored the new
  // controller. It only moves a caption that is already showing and does not bring one up.
  CountCaption* caption = countCaption.Get();
  TalloController* block = currentBlock.Get();
  Quillon::Tallo::Tallo* tallo = block ? block->GetTallo() : nullptr;
  if (!caption || !tallo || !caption->IsShowing()) return;
  const ItemManager* items = itemManager.Get();
  caption->Place(*tallo, items ? items->CurrentGroup() : nullptr,
                 cameraManager ? cameraManager->Camera() : nullptr);
}

}  // namespace Fennick
