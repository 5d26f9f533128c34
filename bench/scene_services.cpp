/*
 * Wires one world to its services, then gathers what it shows into a frame. No scene is loaded
 * here: callers do that through the scene manager, then step the world before BuildFrame.
 */
#include "bench/scene_services.h"

#include "engine/particles/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"

namespace bench {

SceneServices::SceneServices() {
  world.SetServices(services);
  services.MakeRunCurrent();
  services.Provide(settings);
  settings.SetInt("SEEN_TUTORIAL", 1);
  services.Provide(tweens);
  services.Provide(scenes);
  // Tweens advance inside world.Step, on scaled and unscaled time, so callers must not step them
  // again.
  world.AddAfterUpdateHook(
      [this] { tweens.Step(world.GetClock().deltaTime, world.GetClock().unscaledDeltaTime); });
  services.Provide(localization);
  localization.Initialize({"en", {}});
  localization.Update();
  services.Provide(audio);
  services.Provide(analytics);
  services.Provide(loader);
  world.AddFrameStartHook([this] { loader.Deliver(); });
  audio.Attach(world);
  scenes.LoadBuildList();
}

SceneServices::~SceneServices() {
  // The scene manager is declared after the world and so destroyed before it; objects still loaded
  // would outlive it.
  world.UnloadAllScenes();
}

void SceneServices::BuildFrame(glm::ivec2 size, engine::RenderFrame& frame) const {
  engine::BuildRenderFrame(world, size, frame);
  engine::AddParticleDraws(world, frame);
  engine::BuildUiOverlay(world, frame);
}

}  // namespace bench
