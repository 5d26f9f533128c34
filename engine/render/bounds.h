#pragma once
// Axis-aligned boxes in world space (renderer bounds, colliders, picking).

#include <glm/glm.hpp>

namespace engine {

struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 size{0.0f};

  Bounds() = default;
  Bounds(const glm::vec3& boxCenter, const glm::vec3& boxSize) : center(boxCenter), size(boxSize) {}
  static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max);

  glm::vec3 Extents() const { return size * 0.5f; }
  glm::vec3 Min() const { return center - Extents(); }
  glm::vec3 Max() const { return center + Extents(); }
  void SetMinMax(const glm::vec3& min, const glm::vec3& max);

  // Grows the box so that it holds the point / the other box as well.
  void Encapsulate(const glm::vec3& point);
  void Encapsulate(const Bounds& other);
  void Expand(float amount) { size += glm::vec3(amount); }

  bool Contains(const glm::vec3& point) const;

  friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The axis-aligned box around `local` after it is carried by `matrix` (e.g. a mesh's
// local box under an object's local-to-world matrix).
Bounds TransformBounds(const glm::mat4& matrix, const Bounds& local);

}  // namespace engine
