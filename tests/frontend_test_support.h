#pragma once
// Runs the front-end scenes in this process the way the game does: stored settings in
// memory, the localization service, the tween engine, input through the input system
// and the scene manager with the real build list. Frames step at 60 a second.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "character/tallo_data_parser.h"
#include "engine/analytics/analytics.h"
#include "engine/app/scene_manager.h"
#include "engine/audio/audio_manager.h"
#include "engine/event_recorder.h"
#include "engine/input/input.h"
#include "engine/links/url_opener.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/rate/network_status.h"
#include "engine/render/screen.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "frontend/frontend_services.h"
#include "frontend/parent_gate.h"
#include "gameplay/manager_game.h"
#include "tests/scene_test_support.h"

namespace frontend_test {

class FrontEnd : public ::testing::Test {
 protected:
  static constexpr float STEP = scene_test::STEP;

  void SetUp() override {
    world.SetServices(services);
    services.MakeRunCurrent();
    services.Provide(settings);
    services.Provide(links);
    services.Provide(network);
    services.Provide(tweens);
    services.Provide(scenes);
    services.Provide(input);
    world.AddAfterUpdateHook(
        [this] { tweens.Step(world.GetClock().deltaTime, world.GetClock().unscaledDeltaTime); });
    world.AddFrameStartHook([this] { localization->Update(); });
    scenes.LoadBuildList();
    services.Provide(audio);
    services.Provide(*analyticsService);
    audio.Attach(world);
    audio.LoadMixers();
    audio.LoadGroups();
    scenes.SceneLoaded.Add(this, [this](const std::string& name) {
      loaded.push_back({name, world.GetClock().time});
    });
    engine::EventRecorder::Clear();
    engine::Random::Seed(11);
    engine::Screen::SetSize({1280, 720});
    Fennick::ManagerGame::SCENE.clear();
    Fennick::ManagerGame::MUTED_SFX_VALUE = 1;
    Fennick::ManagerGame::MUTED_MUSIC_VALUE = 1;
    StartLocalization();
  }

  void TearDown() override {
    scenes.LoadSceneNow("Sample");
    world.UnloadAllScenes();
    Quillon::Tallo::TalloDataParser::ResetCacheForTests();
  }

  // Analytics that keep their records in the data folder from now on (the fixture's own
  // keep them in memory).
  engine::Analytics& StartAnalytics(const std::filesystem::path& dataDir) {
    analyticsService = std::make_unique<engine::Analytics>(dataDir);
    services.Provide(*analyticsService);
    return *analyticsService;
  }

  // A new localization service over the same stored settings, as after a restart.
  void StartLocalization(std::string option = {}) {
    localization = std::make_unique<engine::Localization>(settings);
    services.Provide(*localization);
    localization->Initialize({std::move(option), {}});
    localization->Update();
  }

  void Open(const std::string& scene) {
    ASSERT_TRUE(scenes.LoadSceneNow(scene));
    world.Step(STEP);
  }

  void Run(float seconds) { scene_test::Run(world, seconds); }

  // Steps until the scene is the active one; false after the limit.
  bool RunUntilScene(const std::string& name, float limit = 10.0f) {
    for (float t = 0.0f; t < limit; t += STEP) {
      if (scenes.ActiveSceneName() == name) return true;
      world.Step(STEP);
    }
    return scenes.ActiveSceneName() == name;
  }

  // A tap through the input system at the object's place on the screen.
  bool Tap(engine::GameObject* object) { return scene_test::Tap(world, input, object); }
  bool Tap(const std::string& path) { return Tap(world.Find(path)); }
  void Key(const std::string& name) { scene_test::Key(world, input, name); }

  double LoadedAt(const std::string& name) const {
    for (const auto& [scene, time] : loaded) {
      if (scene == name) return time;
    }
    return -1.0;
  }

  std::vector<nlohmann::json> Calls(const std::string& section, const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const auto& entry : engine::EventRecorder::Section(section)) {
      if (entry.value("call", "") == name) out.push_back(entry);
    }
    return out;
  }
  // Entries of a service's section whose `key` is `value` ("event": "play" of "sounds").
  std::vector<nlohmann::json> Entries(const std::string& section, const std::string& key,
                                      const std::string& value) const {
    std::vector<nlohmann::json> out;
    for (const auto& entry : engine::EventRecorder::Section(section)) {
      if (entry.value(key, "") == value) out.push_back(entry);
    }
    return out;
  }

  ParentGate* Gate() const {
    for (ParentGate* gate : world.FindObjectsOfType<ParentGate>()) {
      if (!gate->GetGameObject().IsPendingDestroy()) return gate;
    }
    return nullptr;
  }

  std::string TextOf(const std::string& path) const {
    engine::GameObject* go = world.Find(path);
    const engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : "(missing " + path + ")";
  }

  engine::ScopedLogCapture log;
  engine::Settings settings;
  engine::AudioManager audio;
  engine::UrlOpener links;  // records, opens nothing
  engine::NetworkStatus network;  // online unless a test says otherwise
  std::unique_ptr<engine::Analytics> analyticsService = std::make_unique<engine::Analytics>();
  std::unique_ptr<engine::Localization> localization;
  engine::TweenEngine tweens;
  // The services above, as the world and the game's static calls reach them.
  engine::Services services;
  engine::World world;
  engine::InputSystem input{world};
  engine::SceneManager scenes{world};
  std::vector<std::pair<std::string, double>> loaded;
};

}  // namespace frontend_test
