// The run's services: what a world is handed is what its components reach, and a service
// asked for where none was provided ends the process with one line naming it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/world.h"

namespace {

TEST(EngineServices, AComponentReachesWhatItsWorldWasHanded) {
  engine::AudioManager audio;
  engine::Settings settings;
  engine::Services services;
  services.Provide(audio);
  services.Provide(settings);
  engine::World world;
  world.SetServices(services);
  auto* source = world.CreateObject("Speaker")->AddComponent<engine::AudioSource>();
  EXPECT_EQ(&source->GetServices(), &services);
  EXPECT_EQ(&source->GetServices().Audio(), &audio);
  EXPECT_EQ(&world.Services().Settings(), &settings);
  // Optional services read null until provided.
  EXPECT_EQ(services.FindTweens(), nullptr);
  engine::TweenEngine tweens;
  services.Provide(tweens);
  EXPECT_EQ(services.FindTweens(), &tweens);
}

TEST(EngineServices, TheRunsServicesAreThoseMadeCurrentUntilTheyGo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  engine::AudioManager audio;
  {
    engine::Services services;
    services.Provide(audio);
    services.MakeRunCurrent();
    EXPECT_EQ(&engine::Services::OfRun().Audio(), &audio);
  }
  // Gone with their owner: nothing dangles, and asking fails as for no run at all.
  EXPECT_DEATH(engine::Services::OfRun().Audio(), "\\[Services\\] Audio: no audio manager");
}

TEST(EngineServices, AServiceNeverProvidedFailsLoudlyNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const engine::Services none;
  struct Case {
    std::function<void()> ask;
    std::string line;
  };
  const std::vector<Case> cases = {
      {[&] { none.Audio(); }, "Audio: no audio manager"},
      {[&] { none.Analytics(); }, "Analytics: no analytics service"},
      {[&] { none.Loader(); }, "Loader: no asset loader"},
      {[&] { none.Localization(); }, "Localization: no localization service"},
      {[&] { none.Settings(); }, "Settings: no stored settings"},
      {[&] { none.Links(); }, "Links: no URL opener"},
      {[&] { none.Network(); }, "Network: no network status"},
      {[&] { none.Tweens(); }, "Tweens: no tween engine"},
      {[&] { none.Video(); }, "Video: no video backend"},
      {[&] { none.VideoSound(); }, "VideoSound: no video sound sink"},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(c.ask(), "\\[Services\\] " + c.line + " was provided to this run") << c.line;
  }
}

// A component in a world that was handed nothing: its first sound ends the test with the
// line, where a stand-in manager used to swallow it.
TEST(EngineServices, AComponentInAWorldWithoutServicesFailsOnFirstUse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  engine::World world;
  auto* source = world.CreateObject("Speaker")->AddComponent<engine::AudioSource>();
  EXPECT_DEATH(source->Play("audio/sfx/pop.ogg"), "\\[Services\\] Audio: no audio manager");
}

}  // namespace
