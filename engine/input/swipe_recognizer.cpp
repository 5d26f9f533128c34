/*
 * Pairs a pointer's Down with its Up through a map keyed by pointer id, so several fingers are
 * judged independently.
 */
#include "engine/input/swipe_recognizer.h"

namespace engine {

void SwipeRecognizer::Down(int pointerId, glm::vec2 position, double time) {
  started[pointerId] = {position, time};
}

std::optional<glm::vec2> SwipeRecognizer::Up(int pointerId, glm::vec2 position, double time,
                                             glm::ivec2 screenSize) {
  auto it = started.find(pointerId);
  if (it == started.end()) return std::nullopt;
  const Start start = it->second;
  // Erased before the checks, so a rejected gesture cannot pair with a later Up.
  started.erase(it);
  if (screenSize.x <= 0 || screenSize.y <= 0) return std::nullopt;
  // At the default MinDistance, 100 pixels across a 1000 pixel wide screen give 0.1 and pass;
  // across 2000 they give 0.05 and fail.
  const glm::vec2 scaled = (position - start.position) / glm::vec2(screenSize);
  if (time - start.time > static_cast<double>(Settings.MaxTime)) return std::nullopt;
  if (glm::length(scaled) < Settings.MinDistance) return std::nullopt;
  return scaled;
}

}  // namespace engine
