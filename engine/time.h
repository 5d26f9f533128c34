#pragma once
// Frame time of the running world. Scaled values follow the time scale; unscaled
// values ignore it (fades and menus that run while the game is paused).

#include <cstdint>

namespace engine {

struct Clock {
  double time = 0.0;           // scaled seconds since the world started
  double unscaledTime = 0.0;   // real (or simulated) seconds since the world started
  float deltaTime = 0.0f;      // scaled length of the current frame
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  uint64_t frameCount = 0;     // frames completed before the current one

  void Advance(float dt) {
    unscaledDeltaTime = dt;
    deltaTime = dt * timeScale;
    unscaledTime += dt;
    time += static_cast<double>(deltaTime);
  }
};

}  // namespace engine
