/*
 * Keeps one size for the whole program, 1280 x 720 until set; each side is at least 1, so 0 x 600
 * becomes 1 x 600.
 */
#include "engine/render/screen.h"

#include <glm/common.hpp>

namespace engine {

glm::ivec2& Screen::Storage() {
  static glm::ivec2 size{1280, 720};
  return size;
}

glm::ivec2 Screen::Size() {
  return Storage();
}

void Screen::SetSize(glm::ivec2 size) {
  Storage() = glm::max(size, glm::ivec2(1));
}

}  // namespace engine
