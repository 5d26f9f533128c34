/*
 * Turns SDL events into engine input events, appending to the caller's list. Gamepads get the
 * first look at each event; what they don't take is handled as mouse, touch, key or quit, and
 * other types are dropped. Mouse and finger positions both end up in drawable pixels with y
 * pointing up. Finger numbers last between calls, so one translator must see the whole event
 * sequence.
 */
#include "platform/sdl/sdl_input.h"

#include <glm/common.hpp>

namespace platform {

namespace {

glm::vec2 MouseToDrawable(int x, int y, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
  // The max keeps a zero-sized window from dividing by zero. With an 800x600 window on a 1600x1200
  // drawable, the mouse at (100, 50) becomes (200, 1100).
  glm::vec2 scale = glm::vec2(drawableSize) / glm::vec2(glm::max(windowSize, glm::ivec2(1)));
  return {static_cast<float>(x) * scale.x,
          static_cast<float>(drawableSize.y) - static_cast<float>(y) * scale.y};
}

engine::InputEvent Event(engine::InputEventType type, uint32_t timestamp) {
  engine::InputEvent e;
  e.type = type;
  // SDL stamps events in milliseconds; 1500 becomes 1.5 seconds.
  e.time = timestamp / 1000.0;
  return e;
}

}  // namespace

std::string KeyName(SDL_Keycode key) {
  // Keypad digits share the names of the main row, where SDL would say "Keypad 1". SDL's code for
  // keypad 0 follows that of 9, so it needs its own test.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return std::string(1, char('1' + (key - SDLK_KP_1)));
  if (key == SDLK_KP_0) return "0";
  if (key == SDLK_KP_ENTER) return "Return";
  const char* name = SDL_GetKeyName(key);
  return name ? name : "";
}

// Gives a finger the same small number from its first event until it lifts.
int InputTranslator::FingerPointer(SDL_FingerID finger) {
  auto it = fingers.find(finger);
  if (it != fingers.end()) return it->second;
  int id = nextFinger++;
  fingers[finger] = id;
  return id;
}

void InputTranslator::Translate(const SDL_Event& event, glm::ivec2 windowSize,
                                glm::ivec2 drawableSize, std::vector<engine::InputEvent>& out) {
  using engine::InputEventType;
  if (gamepads.Translate(event, out)) return;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return;  // reported as a finger
      auto e = Event(event.type == SDL_MOUSEBUTTONDOWN ? InputEventType::PointerDown
                                                       : InputEventType::PointerUp,
                     event.button.timestamp);
      e.button = event.button.button;
      e.position = MouseToDrawable(event.button.x, event.button.y, windowSize, drawableSize);
      out.push_back(e);
      return;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return;
      auto e = Event(InputEventType::PointerMove, event.motion.timestamp);
      e.position = MouseToDrawable(event.motion.x, event.motion.y, windowSize, drawableSize);
      out.push_back(e);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      InputEventType type = event.type == SDL_FINGERDOWN ? InputEventType::PointerDown
                            : event.type == SDL_FINGERUP ? InputEventType::PointerUp
                                                         : InputEventType::PointerMove;
      auto e = Event(type, event.tfinger.timestamp);
      e.pointerId = FingerPointer(event.tfinger.fingerId);
      // SDL reports touches as fractions of the window, so they scale by the drawable size alone.
      e.position = {event.tfinger.x * static_cast<float>(drawableSize.x),
                    (1.0f - event.tfinger.y) * static_cast<float>(drawableSize.y)};
      out.push_back(e);
      if (type == InputEventType::PointerUp) {
        fingers.erase(event.tfinger.fingerId);
        // Numbering restarts only when no finger is left, so a held finger never shares its
        // number: with 1 and 2 down, lifting 1 makes the next finger 3.
        if (fingers.empty()) nextFinger = 1;
      }
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      auto e = Event(event.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp,
                     event.key.timestamp);
      e.key = KeyName(event.key.keysym.sym);
      e.repeat = event.key.repeat != 0;
      // Keys SDL has no name for are dropped.
      if (e.key.empty()) return;
      out.push_back(e);
      return;
    }
    case SDL_QUIT:
      out.push_back(Event(InputEventType::Quit, event.quit.timestamp));
      return;
    default:
      return;
  }
}

}  // namespace platform
