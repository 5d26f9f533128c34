/*
 * Gives each input event type a fixed text name, spelled like its enumerator.
 */
#include "engine/input_events.h"

namespace engine {

const char* InputEventTypeName(InputEventType type) {
  switch (type) {
    case InputEventType::PointerDown:
      return "PointerDown";
    case InputEventType::PointerUp:
      return "PointerUp";
    case InputEventType::PointerMove:
      return "PointerMove";
    case InputEventType::KeyDown:
      return "KeyDown";
    case InputEventType::KeyUp:
      return "KeyUp";
    case InputEventType::WindowResized:
      return "WindowResized";
    case InputEventType::WindowHidden:
      return "WindowHidden";
    case InputEventType::WindowShown:
      return "WindowShown";
    case InputEventType::Quit:
      return "Quit";
  }
  // Reached only by a value outside the enumerators, such as a cast integer. The switch has no
  // default label, so compilers can warn when a new enumerator lacks a case.
  return "Unknown";
}

}  // namespace engine
