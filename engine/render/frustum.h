#pragma once
// The six planes of a camera's view volume, pointing inwards, for culling boxes.

#include <array>
#include <glm/glm.hpp>

#include "engine/render/bounds.h"

namespace engine {

class Frustum {
 public:
  explicit Frustum(const glm::mat4& viewProjection) {
    const glm::mat4 m = glm::transpose(viewProjection);
    planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  }

  // False only when the box lies wholly outside one of the planes.
  bool Sees(const Bounds& b) const {
    const glm::vec3 c = b.center;
    const glm::vec3 e = b.Extents();
    for (const glm::vec4& p : planes) {
      const float reach = std::abs(p.x) * e.x + std::abs(p.y) * e.y + std::abs(p.z) * e.z;
      if (glm::dot(glm::vec3(p), c) + p.w < -reach) return false;
    }
    return true;
  }

 private:
  std::array<glm::vec4, 6> planes;
};

}  // namespace engine
