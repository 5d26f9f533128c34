#pragma once
// What the scene fixtures share: stepping a world at 60 frames a second, and taps and
// keys through the input system as a player gives them.

#include <string>

#include "engine/input/input.h"
#include "engine/input/screen_centre.h"
#include "engine/world.h"

namespace scene_test {

constexpr float STEP = 1.0f / 60.0f;

inline void Run(engine::World& world, float seconds) {
  const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
  for (int i = 0; i < frames; ++i) world.Step(STEP);
}

// A tap at the object's place on the screen, then three frames for it to take effect;
// false when the object is missing or not on the screen.
inline bool Tap(engine::World& world, engine::InputSystem& input, engine::GameObject* object) {
  if (!object) return false;
  const auto point = engine::ScreenCentreOf(*object);
  if (!point) return false;
  input.InjectTap(*point);
  Run(world, 3 * STEP);
  return true;
}

inline void Key(engine::World& world, engine::InputSystem& input, const std::string& name) {
  input.InjectKey(name);
  Run(world, 3 * STEP);
}

}  // namespace scene_test
