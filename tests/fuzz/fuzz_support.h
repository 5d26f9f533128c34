#pragma once
// What every fuzz harness shares: the input as text, and a clean slate after each input
// so that one input's records cannot pile up over a million runs.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/analytics/analytics.h"
#include "engine/audio/audio_manager.h"
#include "engine/event_recorder.h"
#include "engine/links/url_opener.h"
#include "engine/localization/localization.h"
#include "engine/rate/network_status.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/tween.h"

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Drops what the run recorded for the dump when the input is done.
class CleanSlate {
 public:
  CleanSlate() = default;
  ~CleanSlate() { engine::EventRecorder::Clear(); }
  CleanSlate(const CleanSlate&) = delete;
  CleanSlate& operator=(const CleanSlate&) = delete;
};

// The headless services the components of a fuzzed scene or prefab may ask for, made once
// per process (after the assets root is set) and handed to each input's world.
class HeadlessServices {
 public:
  static engine::Services& Get() {
    static HeadlessServices made;
    return made.services;
  }

 private:
  HeadlessServices() {
    localization.Initialize({"en", {}});
    localization.Update();
    services.Provide(settings);
    services.Provide(localization);
    services.Provide(audio);
    services.Provide(analytics);
    services.Provide(tweens);
    services.Provide(links);
    services.Provide(network);
    services.MakeRunCurrent();
  }
  engine::Settings settings;  // in memory
  engine::Localization localization{settings};
  engine::AudioManager audio;   // no device
  engine::Analytics analytics;  // in memory
  engine::TweenEngine tweens;   // never stepped
  engine::UrlOpener links;      // records only
  engine::NetworkStatus network;
  engine::Services services;
};

}  // namespace fuzz
