#pragma once
// Runs the Game scene in this process the way the game does: stored settings in
// memory, the tween engine, pointer and key input through the input system, and the
// scene manager with the real build list. Frames step at 60 a second.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "character/tallo_data_parser.h"
#include "engine/app/scene_manager.h"
#include "engine/event_recorder.h"
#include "engine/input/input.h"
#include "engine/input/screen_centre.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/screen.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "gameplay/camera_manager.h"
#include "gameplay/counting_item_group.h"
#include "gameplay/game_intents.h"
#include "gameplay/item.h"
#include "gameplay/item_manager.h"
#include "gameplay/manager_game.h"
#include "gameplay/tallo_builder.h"
#include "gameplay/tallo_controller.h"

namespace game_test {

class GameScene : public ::testing::Test {
 protected:
  static constexpr float STEP = 1.0f / 60.0f;

  void SetUp() override {
    engine::Settings::SetCurrent(&settings);
    engine::TweenEngine::SetCurrent(&tweens);
    world.AddAfterUpdateHook(
        [this] { tweens.Step(world.GetClock().deltaTime, world.GetClock().unscaledDeltaTime); });
    scenes.LoadBuildList();
    engine::EventRecorder::Clear();
    engine::Random::Seed(5);
    engine::Screen::SetSize({1280, 720});
    Fennick::GameLocale::SetCode("en");
    Quillon::Tallo::TalloDataParser::ResetCacheForTests();
  }

  void TearDown() override {
    scenes.LoadSceneNow("Sample");
    world.UnloadAllScenes();
    engine::TweenEngine::SetCurrent(nullptr);
    engine::Settings::SetCurrent(nullptr);
    Fennick::GameLocale::SetCode("en");
    Quillon::Tallo::TalloDataParser::ResetCacheForTests();
  }

  // Loads the scene and plays its first frame. The tutorial counts as seen unless
  // asked otherwise.
  void Start(bool seenTutorial = true) {
    if (seenTutorial) settings.SetInt("SEEN_TUTORIAL", 1);
    ASSERT_TRUE(scenes.LoadSceneNow("Game"));
    world.Step(STEP);
    manager = world.FindObjectOfType<Fennick::ManagerGame>();
    ASSERT_NE(manager, nullptr);
    builder = world.FindObjectOfType<Fennick::TalloBuilder>();
    items = world.FindObjectOfType<Fennick::ItemManager>();
    camera = world.FindObjectOfType<Fennick::CameraManager>();
  }

  void Run(float seconds) {
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) world.Step(STEP);
  }

  // A tap through the input system at the object's place on the screen.
  bool Tap(engine::GameObject* object) {
    if (!object) return false;
    const auto point = engine::ScreenCentreOf(*object);
    if (!point) return false;
    input.InjectTap(*point);
    Run(3 * STEP);
    return true;
  }
  bool Tap(const std::string& path) { return Tap(world.Find(path)); }

  void Key(const std::string& name) {
    input.InjectKey(name);
    Run(3 * STEP);
  }

  Fennick::TalloController* Tallo(int number) const {
    const auto& roster = builder->Tallos();
    const auto it = roster.find(number);
    return it == roster.end() ? nullptr : it->second.Get();
  }

  Fennick::CountingItemGroup* Group(int number) const {
    return items->Groups()[static_cast<size_t>(number - 1)].Get();
  }

  // Waits (up to a limit) until every figure of the group can be tapped.
  bool WaitForFigures(int number, float limit = 8.0f) {
    for (float t = 0.0f; t < limit; t += STEP) {
      bool ready = true;
      for (const auto& item : Group(number)->Items()) ready &= item->IsInteractive();
      if (ready) return true;
      world.Step(STEP);
    }
    return false;
  }

  // The recorded calls of one name since the start.
  std::vector<nlohmann::json> Calls(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const auto& entry : engine::EventRecorder::Section(Fennick::GAME_SECTION)) {
      if (entry.value("call", "") == name) out.push_back(entry);
    }
    return out;
  }

  int LitTallos() const {
    int lit = 0;
    for (const auto& [number, controller] : builder->Tallos()) lit += controller->LitCubes() > 0;
    return lit;
  }

  int ShownFigures() const {
    int shown = 0;
    for (const auto& group : items->Groups()) {
      for (const auto& item : group->Items()) {
        shown += item->IsShown() || item->GetTransform().LocalScale().x > 0.0f;
      }
    }
    return shown;
  }

  int InteractiveTallos() const {
    int count = 0;
    for (const auto& [number, controller] : builder->Tallos()) count += controller->IsInteractive();
    return count;
  }

  engine::ScopedLogCapture log;
  engine::Settings settings;
  engine::TweenEngine tweens;
  engine::World world;
  engine::InputSystem input{world};
  engine::SceneManager scenes{world};
  Fennick::ManagerGame* manager = nullptr;
  Fennick::TalloBuilder* builder = nullptr;
  Fennick::ItemManager* items = nullptr;
  Fennick::CameraManager* camera = nullptr;
};

}  // namespace game_test
