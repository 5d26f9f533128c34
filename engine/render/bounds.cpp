#include "engine/render/bounds.h"

namespace engine {

Bounds Bounds::FromMinMax(const glm::vec3& min, const glm::vec3& max) {
  Bounds b;
  b.SetMinMax(min, max);
  return b;
}

void Bounds::SetMinMax(const glm::vec3& min, const glm::vec3& max) {
  center = (min + max) * 0.5f;
  size = max - min;
}

void Bounds::Encapsulate(const glm::vec3& point) {
  SetMinMax(glm::min(Min(), point), glm::max(Max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
  SetMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
}

bool Bounds::Contains(const glm::vec3& point) const {
  glm::vec3 lo = Min();
  glm::vec3 hi = Max();
  return glm::all(glm::greaterThanEqual(point, lo)) && glm::all(glm::lessThanEqual(point, hi));
}

Bounds TransformBounds(const glm::mat4& matrix, const Bounds& local) {
  // Centre moves with the matrix; the extents along each world axis are the sum of the
  // absolute projections of the local extents (exact for an affine matrix).
  glm::vec3 center = glm::vec3(matrix * glm::vec4(local.center, 1.0f));
  glm::vec3 e = local.Extents();
  glm::mat3 m(matrix);
  glm::vec3 extents = glm::abs(m[0]) * e.x + glm::abs(m[1]) * e.y + glm::abs(m[2]) * e.z;
  return Bounds(center, extents * 2.0f);
}

}  // namespace engine
