#pragma once
// Turns SDL mouse, touch, keyboard and gamepad events into engine input events (gamepads
// as keys, see sdl_input_gamepad.h). Mouse and touch
// become one pointer model (mouse = pointer 0, fingers 1, 2, ...); positions become drawable
// pixels with the origin at the bottom-left.

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include "engine/input_events.h"
#include "platform/sdl/sdl_input_gamepad.h"

namespace platform {

// "Left", "Right", "Space", "Escape", "F11", "W", "1" (keypad digits as digits).
std::string KeyName(SDL_Keycode key);

class InputTranslator {
 public:
  // Appends the events for one SDL event; window events and unknown kinds add nothing.
  // Gamepads are opened and closed as SDL reports them.
  void Translate(const SDL_Event& event, glm::ivec2 windowSize, glm::ivec2 drawableSize,
                 std::vector<engine::InputEvent>& out);

 private:
  int FingerPointer(SDL_FingerID finger);

  GamepadTranslator gamepads;
  std::map<SDL_FingerID, int> fingers;
  int nextFinger = 1;
};

}  // namespace platform
