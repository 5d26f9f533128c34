#pragma once
// The boot scene's components: size the tween engine, wait for the localization
// system, hand the selected language to the audio manager, then open the title screen
// by way of the loading scene.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"

// Sizes the tween engine for the game's busiest scenes when created.
class InitTweenEngine : public engine::Component {
 public:
  static constexpr size_t TWEEN_CAPACITY = 2000;

 protected:
  void OnCreate() override;
};

// Records Title as the next scene and opens the scene of the build index at once.
class LoadNewSceneOnStart : public engine::Component {
 public:
  void Load();
  void Fields(engine::FieldIO& io) override;

 private:
  int32_t sceneBuildIndex = 0;
};

class SetUpLocalization : public engine::Component {
 public:
  // How long boot waits for the localization system before it goes on in English.
  static constexpr float MAX_WAIT = 3.0f;

  // The audio manager's language for a locale code, compared exactly: the six game
  // languages as they are, anything else English.
  static std::string GetLanguage(std::string_view code);
  std::string GetLanguage() const;
  // Gives the audio manager (and the game) the language of the selected locale.
  static void ApplyAudioLanguage();

  void Fields(engine::FieldIO& io) override;

 protected:
  void OnStart() override;

 private:
  engine::Routine SetUp();

  engine::Ref<LoadNewSceneOnStart> _loadNewScene;
};
