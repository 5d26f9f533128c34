#pragma once
// What a pointer at a screen point (pixels, origin bottom-left) lands on: the topmost UI
// graphic that catches the pointer, else the nearest box collider under a ray from the
// main camera. Uses the last UI layout.

#include <glm/glm.hpp>

namespace engine {

class GameObject;
class World;

struct PointerHit {
  GameObject* target = nullptr;
  bool overUi = false;
  glm::vec3 worldPoint{0.0f};  // where the ray met the collider (world hits only)
};

PointerHit HitTestScreen(const World& world, glm::vec2 position);

}  // namespace engine
