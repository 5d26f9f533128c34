#pragma once
// Recognises swipes: a pointer that goes down, moves and comes up again. A gesture is a
// swipe when, from down to up, it moved at least MinDistance and took at most MaxTime
// seconds. Distances are measured in fractions of the screen (the delta in pixels
// divided by the screen's size in pixels, axis by axis), so the same gesture counts
// the same on a phone and a tablet; the reported delta is that scaled delta.

#include <glm/glm.hpp>
#include <map>
#include <optional>

namespace engine {

struct SwipeSettings {
  float MinDistance = 0.08f;  // length of the scaled delta
  float MaxTime = 0.6f;       // seconds
};

class SwipeRecognizer {
 public:
  SwipeSettings Settings;

  void Down(int pointerId, glm::vec2 position, double time);
  // The scaled delta when the gesture of that pointer was a swipe.
  std::optional<glm::vec2> Up(int pointerId, glm::vec2 position, double time,
                              glm::ivec2 screenSize);
  void Cancel() { started.clear(); }

 private:
  struct Start {
    glm::vec2 position;
    double time;
  };
  std::map<int, Start> started;
};

}  // namespace engine
