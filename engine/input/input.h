#pragma once
// Pointer and keyboard input: mouse and touch become one pointer.
//
// The runner feeds the platform's events once per frame; they are handled at the start
// of the next world frame (a frame-start hook), in order:
//   PointerDown  the pointer's target is the topmost UI graphic that catches the pointer,
//                else the nearest box collider under a ray from the main camera; the
//                down goes to the first handler at or above the target (see
//                pointer_handler.h). Only the left mouse button and touches count.
//   PointerMove  moves the pointer; while it is held the pressed handler hears a drag.
//   PointerUp    the pressed handler hears the up, and a click when the pointer is over
//                it again and the gesture was not a swipe; a finished swipe is raised
//                on Swiped (after the click).
//   KeyDown/Up   every KeyHandler hears it, and GetKeyDown/GetKeyUp read true for the
//                frame (the system's key repeats are ignored). A known key name in any
//                case is passed on as spelt in key_names.h ("right" becomes "Right").
// Scripts inject through the same path: InjectTap puts a down into the next frame and
// an up into the one after, InjectSwipe a down, then a move and an up, InjectKey a key
// down, then its up. Injected gestures follow one another: each one starts in the frame
// of the previous one's last event.
// Pointer events and injected gestures at points that are not finite are dropped with a
// warning, so nothing downstream ever sees a NaN position.

#include <deque>
#include <glm/glm.hpp>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/alive.h"
#include "engine/event.h"
#include "engine/input/pointer_handler.h"
#include "engine/input/swipe_recognizer.h"
#include "engine/input_events.h"
#include "engine/ref.h"
#include "engine/world.h"

namespace engine {

class World;

class InputSystem {
 public:
  // Hooks into the world's frame start and is the input of the world's services.
  explicit InputSystem(World& world);
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // Events for the next frame.
  void Feed(const std::vector<InputEvent>& events);
  void Feed(const InputEvent& event);
  void InjectTap(glm::vec2 screenPoint);
  // A swipe across the middle of the screen by that many pixels.
  void InjectSwipe(glm::vec2 deltaPixels);
  void InjectKey(const std::string& name);

  // Handles this frame's events (the frame-start hook calls it).
  void ProcessFrame();

  // Where the pointer is (the last touch on a touch screen), screen pixels.
  glm::vec2 PointerPosition() const { return pointerPosition; }
  bool PointerHeld() const { return !presses.empty(); }
  bool PointerWentDown() const { return wentDown; }
  bool PointerWentUp() const { return wentUp; }
  // A UI graphic catches the pointer where it is now.
  bool PointerOverUi() const;

  // Key names as in engine/input_events.h, compared without regard to case.
  bool GetKey(std::string_view name) const;
  bool GetKeyDown(std::string_view name) const;
  bool GetKeyUp(std::string_view name) const;

  // Finished swipes, with the delta scaled by the screen size.
  Event<glm::vec2> Swiped;
  SwipeRecognizer& Swipes() { return swipes; }

 private:
  struct Press {
    Ref<GameObject> handler;  // the object whose handlers heard the down
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
    bool overUi = false;
  };
  struct Hit {
    GameObject* target = nullptr;
    bool overUi = false;
    glm::vec3 worldPoint{0.0f};
  };

  std::vector<InputEvent>& FrameAhead(size_t frames);
  void Handle(const InputEvent& event);
  void PointerDown(const InputEvent& event);
  void PointerMove(const InputEvent& event);
  void PointerUp(const InputEvent& event);
  void CancelPresses();
  void KeyDown(const std::string& key);
  void KeyUp(const std::string& key);
  Hit HitTest(glm::vec2 position);
  static GameObject* HandlerAtOrAbove(GameObject* target);

  World& world;
  AliveToken alive;
  World::HookHandle frameHook;  // dispatches each frame's events while the system lives
  std::deque<std::vector<InputEvent>> queue;  // front: the next frame
  size_t injectFrame = 0;                     // where the next injected gesture starts
  std::map<int, Press> presses;
  SwipeRecognizer swipes;
  glm::vec2 pointerPosition{0.0f};
  bool wentDown = false;
  bool wentUp = false;
  bool laidOut = false;                         // the UI was laid out this frame
  std::set<std::string, std::less<>> keysHeld;  // lower case
  std::set<std::string, std::less<>> keysDown;
  std::set<std::string, std::less<>> keysUp;
};

// Static access to the run's input system (engine/services.h); reads as idle without one.
class Input {
 public:
  static glm::vec2 PointerPosition();
  static bool GetPointer();
  static bool GetPointerDown();
  static bool GetPointerUp();
  static bool IsPointerOverUi();
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static void InjectTap(glm::vec2 screenPoint);
  static void InjectSwipe(glm::vec2 deltaPixels);
  static void InjectKey(const std::string& name);
  // The run's system's swipe event (a detached one, never raised, without a system).
  static Event<glm::vec2>& Swiped();
};

}  // namespace engine
