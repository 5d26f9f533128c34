#pragma once
// Runs the Game scene in this process the way the game does: stored settings in
// memory, the tween engine, pointer and key input through the input system, the scene
// manager with the real build list, and the real services on their headless backends
// (the audio manager with the game's groups and mixers, the selected locale, analytics
// kept in memory, the asset loader, FFmpeg decoding the reward videos in lockstep with
// the game clock). Frames step at 60 a second.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "character/tallo_data_parser.h"
#include "common/analytics_helper.h"
#include "engine/analytics/analytics.h"
#include "engine/app/play_mode.h"
#include "engine/app/scene_manager.h"
#include "engine/audio/audio_manager.h"
#include "engine/event_recorder.h"
#include "engine/input/input.h"
#include "engine/loader/asset_loader.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/render/screen.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/video/video_audio_sink.h"
#include "engine/video/video_backend.h"
#include "engine/video/video_player.h"
#include "engine/world.h"
#include "gameplay/camera_manager.h"
#include "gameplay/counting_item_group.h"
#include "gameplay/item.h"
#include "gameplay/item_manager.h"
#include "gameplay/manager_game.h"
#include "gameplay/tallo_builder.h"
#include "gameplay/tallo_controller.h"
#include "media/video_player_manager.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/recording_video_audio_sink.h"
#include "tests/scene_test_support.h"

namespace game_test {

class GameScene : public ::testing::Test {
 protected:
  static constexpr float STEP = scene_test::STEP;

  void SetUp() override {
    world.SetServices(services);
    services.MakeRunCurrent();
    services.Provide(settings);
    services.Provide(tweens);
    services.Provide(scenes);
    services.Provide(input);
    world.AddAfterUpdateHook(
        [this] { tweens.Step(world.GetClock().deltaTime, world.GetClock().unscaledDeltaTime); });
    services.Provide(localization);
    SelectLocale("en");
    services.Provide(audio);
    audio.Attach(world);
    audio.LoadMixers();
    audio.LoadGroups();
    services.Provide(analytics);
    analytics.SetWaitForChecks(true);
    services.Provide(loader);
    loader.SetWaitForLoads(true);
    world.AddFrameStartHook([this] {
      loader.Deliver();
      analytics.Deliver();
    });
    services.Provide(videoBackend);
    services.Provide(videoSink);
    engine::VideoPlayer::SetLockstep(true);
    // Each start of the reward video's player, with its clip.
    world.AddAfterUpdateHook([this] {
      engine::VideoPlayer* player = videoPlayer.Get();
      const bool playing = player && player->IsPlaying();
      if (playing && !videoWasPlaying) videoClips.push_back(player->Clip());
      videoWasPlaying = playing;
    });
    engine::PlayMode::SetPlaying(true);
    QN::AnalyticsHelper::ResetForTests();
    scenes.LoadBuildList();
    engine::EventRecorder::Clear();
    engine::Random::Seed(5);
    engine::Screen::SetSize({1280, 720});
    Quillon::Tallo::TalloDataParser::ResetCacheForTests();
  }

  void TearDown() override {
    scenes.LoadSceneNow("Sample");
    world.UnloadAllScenes();
    engine::VideoPlayer::SetLockstep(false);
    QN::AnalyticsHelper::ResetForTests();
    Fennick::ManagerGame::TL_VO_AUDIOMIXER.clear();
    Fennick::ManagerGame::TL_VO_AUDIOMIXER_GROUP.clear();
    Quillon::Tallo::TalloDataParser::ResetCacheForTests();
  }

  // The locale the game speaks from now on; the audio manager follows it as the runner
  // has it do.
  void SelectLocale(const std::string& code) {
    if (!localization.IsInitialized()) {
      localization.Initialize({code, {}});
      localization.Update();
    }
    localization.SelectLocale(code);
    audio.SetLanguage(localization.SelectedLocale().code);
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
    videoClips.clear();
    videoPlayer = nullptr;
    if (engine::GameObject* screen = world.Find("Canvas/Video Panel/Panel/Screen")) {
      videoPlayer = screen->GetComponent<engine::VideoPlayer>();
    }
  }

  void Run(float seconds) { scene_test::Run(world, seconds); }

  // A tap through the input system at the object's place on the screen.
  bool Tap(engine::GameObject* object) { return scene_test::Tap(world, input, object); }
  bool Tap(const std::string& path) { return Tap(world.Find(path)); }
  void Key(const std::string& name) { scene_test::Key(world, input, name); }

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

  // The audio manager's plays of sound groups since the start, optionally only those
  // whose group name starts with the prefix.
  static std::vector<nlohmann::json> GroupPlays(const std::string& prefix = "") {
    std::vector<nlohmann::json> out;
    for (const auto& e : engine::EventRecorder::Section(engine::AudioManager::SECTION)) {
      if (e.value("event", "") != "play" || !e.contains("group")) continue;
      if (e["group"].get<std::string>().rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
  }

  // Entries of the audio manager's record with this event ("mute", "level", ...).
  static std::vector<nlohmann::json> SoundEvents(const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const auto& e : engine::EventRecorder::Section(engine::AudioManager::SECTION)) {
      if (e.value("event", "") == event) out.push_back(e);
    }
    return out;
  }

  // Single clips started by audio sources (the Tallos' lip-synced voices).
  static std::vector<nlohmann::json> ClipPlays(const std::string& clipPrefix) {
    std::vector<nlohmann::json> out;
    for (const auto& e : engine::EventRecorder::Section(engine::AudioManager::SECTION)) {
      if (e.value("event", "") != "play" || e.contains("group")) continue;
      if (e.value("clip", "").rfind(clipPrefix, 0) == 0) out.push_back(e);
    }
    return out;
  }

  // Lines a Tallo said in the lip-synced voice: clips whose name holds "tallo_NN_<line>"
  // ("hello", "catchphrase", "count").
  static std::vector<nlohmann::json> LipsyncLines(int tallo, const std::string& line) {
    const std::string nn = (tallo < 10 ? "tallo_0" : "tallo_") + std::to_string(tallo) + "_";
    std::vector<nlohmann::json> out;
    for (const auto& e : ClipPlays("")) {
      if (e.value("clip", "").find(nn + line) != std::string::npos) out.push_back(e);
    }
    return out;
  }

  // The same lines said through the localised sound groups ("vo_tallo_NN_<line>").
  static std::vector<nlohmann::json> LocalisedLines(int tallo, const std::string& line) {
    const std::string nn = (tallo < 10 ? "vo_tallo_0" : "vo_tallo_") + std::to_string(tallo) + "_";
    return GroupPlays(nn + line);
  }

  // Steps frames until the condition holds, at most `limit` seconds.
  template <class Condition>
  bool RunUntil(Condition condition, float limit) {
    for (float t = 0.0f; t < limit; t += STEP) {
      if (condition()) return true;
      world.Step(STEP);
    }
    return condition();
  }

  // Analytics events handed to the service, by name.
  static std::vector<nlohmann::json> AnalyticsEvents(const std::string& name) {
    std::vector<nlohmann::json> out;
    for (const auto& e : engine::EventRecorder::Section("analytics")) {
      if (e.value("event", "") == name) out.push_back(e);
    }
    return out;
  }

  // Reward videos played since the scene started: the clip of each (as the player began).
  const std::vector<std::string>& VideoClipsStarted() const { return videoClips; }

  Fennick::VideoPlayerManager* Video() const {
    return world.FindObjectOfType<Fennick::VideoPlayerManager>();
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
  engine::Localization localization{settings};
  // Outlives the world, as in the runner, so that sources stopping on the way out reach it.
  engine::AudioManager audio{std::make_unique<platform::HeadlessAudio>()};
  engine::Analytics analytics;
  engine::AssetLoader loader;
  platform::FfmpegVideoBackend videoBackend;
  platform::RecordingVideoAudioSink videoSink;
  // The headless services above, as the world and the game's static calls reach them.
  engine::Services services;
  engine::World world;
  engine::InputSystem input{world};
  engine::SceneManager scenes{world};
  Fennick::ManagerGame* manager = nullptr;
  Fennick::TalloBuilder* builder = nullptr;
  Fennick::ItemManager* items = nullptr;
  Fennick::CameraManager* camera = nullptr;
  engine::Ref<engine::VideoPlayer> videoPlayer;
  std::vector<std::string> videoClips;
  bool videoWasPlaying = false;
};

}  // namespace game_test
