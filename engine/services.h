#pragma once
// The services of one run: the audio manager, analytics, the asset loader and the rest,
// handed over by their owner (the runner, or a test's fixture) and reached from the
// world a component lives in:
//
//   GetServices().Audio().Play("sfx_pop");           // in a component
//   world.Services().Settings().SetInt("KEY", 1);  // with a world at hand
//
// The object owns none of them. A service asked for and never provided is a fault of
// whoever set the run up: the accessor writes one line naming it to standard error and
// aborts, rather than handing out a stand-in that would hide the fault.
//
// The game's static calls that belong to no object (the sound switches, analytics
// logging) reach the run's services through OfRun(): the runner makes its own the run's.

#include <memory>
#include <string_view>
#include <utility>

namespace engine {

class Analytics;
class AssetLoader;
class AudioManager;
class InputSystem;
class Localization;
class NetworkStatus;
class SceneManager;
class Settings;
class TweenEngine;
class UrlOpener;
class VideoAudioSink;
class VideoBackend;
class World;

class Services {
 public:
  Services() = default;
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  void Provide(engine::AudioManager& service) { audio = &service; }
  void Provide(engine::Analytics& service) { analytics = &service; }
  void Provide(engine::AssetLoader& service) { loader = &service; }
  void Provide(engine::Localization& service) { localization = &service; }
  void Provide(engine::Settings& service) { settings = &service; }
  void Provide(engine::UrlOpener& service) { links = &service; }
  void Provide(engine::NetworkStatus& service) { network = &service; }
  void Provide(engine::InputSystem& service) { input = &service; }
  void Provide(engine::SceneManager& service) { scenes = &service; }
  void Provide(engine::TweenEngine& service) { tweens = &service; }
  void Provide(engine::VideoBackend& service) { video = &service; }
  void Provide(engine::VideoAudioSink& service) { videoSound = &service; }
  // The world these services were handed to: a world provides itself, with a token that
  // expires when it goes, when it is given them.
  void Provide(engine::World& service, std::weak_ptr<const void> alive) {
    world = &service;
    worldAlive = std::move(alive);
  }

  engine::AudioManager& Audio() const { return Checked(audio, "Audio", "audio manager"); }
  engine::Analytics& Analytics() const {
    return Checked(analytics, "Analytics", "analytics service");
  }
  engine::AssetLoader& Loader() const { return Checked(loader, "Loader", "asset loader"); }
  engine::Localization& Localization() const {
    return Checked(localization, "Localization", "localization service");
  }
  engine::Settings& Settings() const { return Checked(settings, "Settings", "stored settings"); }
  engine::UrlOpener& Links() const { return Checked(links, "Links", "URL opener"); }
  engine::NetworkStatus& Network() const { return Checked(network, "Network", "network status"); }

  engine::InputSystem& Input() const { return Checked(input, "Input", "input system"); }
  engine::SceneManager& Scenes() const { return Checked(scenes, "Scenes", "scene manager"); }
  engine::TweenEngine& Tweens() const { return Checked(tweens, "Tweens", "tween engine"); }
  engine::VideoBackend& Video() const { return Checked(video, "Video", "video backend"); }
  engine::VideoAudioSink& VideoSound() const {
    return Checked(videoSound, "VideoSound", "video sound sink");
  }

  // The services a caller can do without (a video player without a backend fails its
  // clip with a line of its own, without a sink it plays silent; the reward panel opens
  // without its motion; a scene change says there is no scene manager; without input the
  // pointer reads idle): null when absent.
  engine::InputSystem* FindInput() const { return input; }
  engine::SceneManager* FindScenes() const { return scenes; }
  engine::TweenEngine* FindTweens() const { return tweens; }
  engine::VideoBackend* FindVideo() const { return video; }
  engine::VideoAudioSink* FindVideoSound() const { return videoSound; }
  // The world of these services; the static calls that belong to no object (an alert,
  // a singleton's lookup, a recorded time) reach the run's world through it.
  engine::World* FindWorld() const { return worldAlive.expired() ? nullptr : world; }

  // The services of the run in progress; one without any service (each accessor then
  // fails) while no run has made its own current.
  static Services& OfRun();
  // Makes these the run's services until they are destroyed (or another run's are).
  void MakeRunCurrent();

 private:
  template <class T>
  static T& Checked(T* service, std::string_view accessor, std::string_view what) {
    if (!service) Missing(accessor, what);
    return *service;
  }
  [[noreturn]] static void Missing(std::string_view accessor, std::string_view what);

  engine::AudioManager* audio = nullptr;
  engine::Analytics* analytics = nullptr;
  engine::AssetLoader* loader = nullptr;
  engine::Localization* localization = nullptr;
  engine::Settings* settings = nullptr;
  engine::UrlOpener* links = nullptr;
  engine::NetworkStatus* network = nullptr;
  engine::InputSystem* input = nullptr;
  engine::SceneManager* scenes = nullptr;
  engine::TweenEngine* tweens = nullptr;
  engine::VideoBackend* video = nullptr;
  engine::VideoAudioSink* videoSound = nullptr;
  engine::World* world = nullptr;
  std::weak_ptr<const void> worldAlive;
};

}  // namespace engine
