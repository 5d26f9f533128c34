/*
 * Runs the loading screen as a routine that polls a background load while tweens handle the fades.
 * The load is held back from activating until StartCover's tween completes, so the scene change
 * happens behind a full cover. Load and StartCover share loadOperation, and coverStarted makes
 * sure the cover begins only once per load.
 */
#include "shell/load_scene.h"

#include "engine/app/scene_manager.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_alpha.h"
#include "engine/world.h"
#include "gameplay/manager_game.h"

namespace {
const engine::RegisterComponent<LoadScene> REGISTER{"LoadScene"};
}  // namespace

void LoadScene::Fields(engine::FieldIO& io) {
  io("canvasGroup", canvasGroup);
  io("minLoadTime", minLoadTime);
  io("modal", modal);
}

void LoadScene::State(engine::FieldIO& io) {
  io("target", target);
  io("timer", timer);
  io("coverStarted", coverStarted);
}

std::string LoadScene::TargetFor(const std::string& requested) {
  const std::string title(Fennick::ManagerGame::SceneName(Fennick::ManagerGame::SCENES::Title));
  const engine::SceneManager* scenes = engine::Services::OfRun().FindScenes();
  const bool known = scenes && scenes->BuildIndexOf(requested) >= 0;
  // "Loading" is refused because this scene would otherwise load itself again. Without a scene
  // manager no name counts as known, so Title is the answer then too.
  if (requested.empty() || requested == "Loading" || !known) {
    engine::Log::Warning("[LoadScene] Load: no scene to load next; opening Title. Scene=" +
                         (requested.empty() ? std::string("(none)") : requested));
    return title;
  }
  return requested;
}

void LoadScene::OnCreate() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->Alpha = 0.0f;
  if (engine::GameObject* cover = modal.Get()) cover->SetActive(false);
}

void LoadScene::OnStart() {
  StartRoutine(Load());
}

engine::Routine LoadScene::Load() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    // The tween keeps a Ref and looks the group up on each step, skipping the write if it is gone.
    engine::Ref<engine::CanvasGroup> ref = group;
    GetServices()
        .Tweens()
        .To(
            [ref](float a) {
              if (engine::CanvasGroup* g = ref.Get()) g->Alpha = a;
            },
            0.0f, 1.0f, SCREEN_FADE)
        .Ease(engine::Ease::OutSine)
        .Target(this, GetAliveToken());
  }
  engine::SceneManager* scenes = GetServices().FindScenes();
  if (!scenes) {
    engine::Log::Error("[LoadScene] Load: no scene manager is running.");
    co_return;
  }
  target = TargetFor(Fennick::ManagerGame::SCENE);
  // Written back so that SCENE names the scene really being loaded, even after a fallback to
  // Title.
  Fennick::ManagerGame::SCENE = target;
  loadOperation = scenes->LoadSceneAsync(target);
  // Set before the first wait; otherwise the new scene could take over before the cover is drawn.
  loadOperation->allowSceneActivation = false;
  timer = 0.0f;
  while (!loadOperation->IsDone()) {
    timer += GetWorld().GetClock().deltaTime;
    // Both conditions must hold: a load ready after 0.3 s with minLoadTime 1.0 still waits until
    // the timer passes 1.0, and the 0.5 s cover fade comes on top.
    if (!coverStarted && loadOperation->Progress() >= 0.9f && timer > minLoadTime) StartCover();
    co_await engine::NextFrame{};
  }
  co_await engine::NextFrame{};
}

void LoadScene::StartCover() {
  coverStarted = true;
  // The completion callback holds its own share of the load, so the load does not depend on this
  // component to stay alive.
  std::shared_ptr<engine::AsyncSceneLoad> load = loadOperation;
  engine::GameObject* cover = modal.Get();
  if (!cover) {
    // With no cover there is no tween to release the load, so it is released here or the loop in
    // Load would keep waiting.
    load->allowSceneActivation = true;
    return;
  }
  cover->SetActive(true);
  engine::SetUiAlpha(*cover, 0.0f);
  GetServices()
      .Tweens()
      .To([cover](float a) { engine::SetUiAlpha(*cover, a); }, 0.0f, 1.0f, COVER_FADE)
      .Ease(engine::Ease::OutQuad)
      .Target(this, cover->GetAliveToken())
      .OnComplete([load] { load->allowSceneActivation = true; });
}
