#pragma once
// What components implement to hear the pointer and the keyboard.
//
// Pointer events go to the object under the pointer: the topmost UI graphic that
// catches the pointer, else the nearest box collider hit by a ray from the main camera.
// From that object they go up the hierarchy to the first object with an enabled
// component implementing PointerHandler, and every such component on that object
// hears them:
//   OnPointerDown   the pointer went down over it
//   OnPointerDrag   the pointer moved while held, after going down over it
//   OnPointerUp     the pointer that went down over it came up (wherever it is now)
//   OnPointerClick  ... and came up over the same object again (not after a swipe)
//
// Keys go to every enabled KeyHandler component in an active object.

#include <glm/glm.hpp>
#include <string>

namespace engine {

class GameObject;

struct PointerEventData {
  int PointerId = 0;         // 0 the mouse, touches from 1
  glm::vec2 Position{0.0f};  // screen pixels, origin bottom-left
  glm::vec2 PressPosition{0.0f};
  glm::vec2 Delta{0.0f};         // movement since the previous pointer event
  GameObject* Target = nullptr;  // the object hit (a graphic's or a collider's)
  bool OverUi = false;           // Target is a UI graphic
  glm::vec3 WorldPoint{0.0f};    // where the ray met the collider (world hits only)
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerDrag(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
};

class KeyHandler {
 public:
  virtual ~KeyHandler() = default;
  // Key names as in engine/input_events.h ("Left", "Space", "W", "1", ...).
  virtual void OnKeyDown(const std::string&) {}
  virtual void OnKeyUp(const std::string&) {}
};

}  // namespace engine
