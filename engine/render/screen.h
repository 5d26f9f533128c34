#pragma once
// The size of the drawable area in pixels, as the renderer last reported it. Cameras take
// their aspect from it; screen points are pixels with the origin at the bottom-left.

#include <glm/vec2.hpp>

namespace engine {

class Screen {
 public:
  static int Width() { return Size().x; }
  static int Height() { return Size().y; }
  static glm::ivec2 Size();
  // Set by the frame loop from the render backend's drawable size.
  static void SetSize(glm::ivec2 size);

 private:
  static glm::ivec2& Storage();
};

}  // namespace engine
