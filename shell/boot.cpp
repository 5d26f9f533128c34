/*
 * Takes the game from its first scene to the next through components that each do one step.
 * SetUpLocalization drives the order: its routine checks the localization system once a frame,
 * applies the audio language, then calls Load on the LoadNewSceneOnStart it refers to, which
 * starts nothing by itself. The scene to open next is passed on through ManagerGame::SCENE, shared
 * with the loading scene.
 */
#include "shell/boot.h"

#include "common/audio_language.h"
#include "engine/app/scene_manager.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "frontend/frontend_services.h"
#include "gameplay/manager_game.h"

namespace {
const engine::RegisterComponent<InitTweenEngine> REGISTER_TWEENS{"InitTweenEngine"};
const engine::RegisterComponent<LoadNewSceneOnStart> REGISTER_LOAD{"LoadNewSceneOnStart"};
const engine::RegisterComponent<SetUpLocalization> REGISTER_LOCALIZATION{"SetUpLocalization"};
}  // namespace

void InitTweenEngine::OnCreate() {
  if (engine::TweenEngine* tweens = GetServices().FindTweens()) {
    tweens->SetCapacity(TWEEN_CAPACITY);
  } else {
    engine::Log::Warning("[InitTweenEngine] OnCreate: no tween engine is running.");
  }
}

void LoadNewSceneOnStart::Fields(engine::FieldIO& io) {
  io("sceneBuildIndex", sceneBuildIndex);
}

void LoadNewSceneOnStart::Load() {
  // LoadScene reads its target from SCENE, so this is set before any scene is opened.
  Fennick::ManagerGame::SCENE =
      std::string(Fennick::ManagerGame::SceneName(Fennick::ManagerGame::SCENES::Title));
  engine::SceneManager* scenes = GetServices().FindScenes();
  if (!scenes) {
    engine::Log::Error("[LoadNewSceneOnStart] Load: no scene manager is running.");
    return;
  }
  // When the build index cannot be loaded, Title is opened directly by its name.
  if (!scenes->LoadScene(sceneBuildIndex)) scenes->LoadScene(Fennick::ManagerGame::SCENE);
}

void SetUpLocalization::Fields(engine::FieldIO& io) {
  io("_loadNewScene", _loadNewScene);
}

std::string SetUpLocalization::GetLanguage(std::string_view code) {
  return AudioLanguageFor(code);
}

std::string SetUpLocalization::GetLanguage() const {
  const engine::Localization& localization = GetServices().Localization();
  // The selected locale is read only after initialization; until then the answer is English.
  return localization.IsInitialized() ? GetLanguage(localization.SelectedLocale().code) : "en";
}

void SetUpLocalization::ApplyAudioLanguage() {
  ApplySelectedAudioLanguage();
}

void SetUpLocalization::OnStart() {
  StartRoutine(SetUp());
}

engine::Routine SetUpLocalization::SetUp() {
  const double waitStart = GetWorld().GetClock().unscaledTime;
  while (!GetServices().Localization().IsInitialized()) {
    // A wait begun at 0.5 s ends on the first frame past 3.5 s. Leaving the loop, not the routine,
    // means the language is still applied and the next scene still opened.
    if (GetWorld().GetClock().unscaledTime - waitStart > MAX_WAIT) {
      engine::Log::Warning(
          "[SetUpLocalization] SetUp: the localization system is not ready; going on in "
          "English.");
      break;
    }
    co_await engine::NextFrame{};
  }
  ApplyAudioLanguage();
  engine::Log::Info("[SetUpLocalization] Audio language: " +
                    frontend::FrontendServices::AudioLanguage());
  if (LoadNewSceneOnStart* load = _loadNewScene.Get()) {
    load->Load();
  } else {
    engine::Log::Error("[SetUpLocalization] SetUp: _loadNewScene is not set; opening Title.");
    Fennick::ManagerGame::ChangeScene(Fennick::ManagerGame::SCENES::Title);
  }
}
