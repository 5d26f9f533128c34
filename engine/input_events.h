#pragma once
// Window and input events as the platform layer reports them, free of any windowing
// library. Positions are in drawable pixels with the origin at the bottom-left corner,
// the same space as screen points of a camera.

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>

namespace engine {

enum class InputEventType {
  PointerDown,
  PointerUp,
  PointerMove,
  KeyDown,
  KeyUp,
  WindowResized,
  WindowHidden,
  WindowShown,
  Quit,
};

struct InputEvent {
  InputEventType type = InputEventType::PointerMove;
  // Pointer events: 0 is the mouse, touches count from 1 in the order fingers went down.
  int pointerId = 0;
  // Mouse button for pointer events from a mouse: 1 left, 2 middle, 3 right; 0 for a
  // plain mouse move and for touches.
  int button = 0;
  glm::vec2 position{0.0f};
  // Key events: a name such as "Left", "Right", "Up", "Down", "W", "C", "1", "Space",
  // "Escape", "Return", "Backspace", "F11" (letters upper case, keypad digits as digits).
  std::string key;
  bool repeat = false;  // a key held down, repeated by the system
  // WindowResized: the new drawable size in pixels.
  glm::ivec2 size{0};
  // Seconds on the platform's clock when the event happened.
  double time = 0.0;
};

const char* InputEventTypeName(InputEventType type);

}  // namespace engine
