#pragma once
// A world with the services its scenes' components look for (settings, tweens,
// localization, audio without a device, analytics in memory, the asset loader) set up as the runner
// sets them up, and its scene manager. Benchmarks load their scenes into it.

#include <memory>

#include "engine/analytics/analytics.h"
#include "engine/app/scene_manager.h"
#include "engine/audio/audio_manager.h"
#include "engine/loader/asset_loader.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/render/render_frame.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "platform/headless/headless_audio.h"

namespace bench {

struct SceneServices {
  // The tutorial counts as seen, so that scenes open as they do on a later visit.
  SceneServices();
  // Unloads the scenes while the services are still there.
  ~SceneServices();
  SceneServices(const SceneServices&) = delete;
  SceneServices& operator=(const SceneServices&) = delete;

  // What the runner draws from the world after a step: its meshes, particles and overlay.
  void BuildFrame(glm::ivec2 size, engine::RenderFrame& frame) const;

  engine::ScopedLogCapture quiet;
  engine::Settings settings;
  engine::TweenEngine tweens;
  engine::Localization localization{settings};
  engine::AudioManager audio{std::make_unique<platform::HeadlessAudio>()};
  engine::Analytics analytics;  // in memory
  engine::AssetLoader loader;
  engine::Services services;
  engine::World world;
  engine::SceneManager scenes{world};
};

}  // namespace bench
