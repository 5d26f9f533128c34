/*
 * Finds what a ray hits among box colliders. The world query walks the active ones and passes each
 * the nearest distance so far as its limit, and each collider tests the ray in its own local
 * space, where its box is axis-aligned.
 */
#include "engine/physics/box_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/world.h"

namespace engine {

namespace {
const RegisterComponent<BoxCollider> REGISTER{"BoxCollider"};
}  // namespace

std::optional<float> BoxCollider::Raycast(const Ray& ray, float maxDistance) const {
  // In the box's local space the ray stays a line with the same parameter t (the
  // direction is carried, not renormalised), so t is still the world distance.
  const glm::mat4 toLocal = GetTransform().WorldToLocal();
  const glm::vec3 origin(toLocal * glm::vec4(ray.origin, 1.0f));
  const glm::vec3 direction(toLocal * glm::vec4(ray.direction, 0.0f));
  const glm::vec3 lo = Center - glm::abs(Size) * 0.5f;
  const glm::vec3 hi = Center + glm::abs(Size) * 0.5f;
  // Each axis narrows the span of t in which the ray lies between that pair of faces. From z = -5
  // along +z at a unit box, z gives 4.5 to 5.5, so the hit is 4.5.
  float enter = -INFINITY;
  float exit = INFINITY;
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(origin[i]) || !std::isfinite(direction[i])) return std::nullopt;
    // Dividing by a near-zero direction would blow up; a parallel ray misses unless it already
    // lies between the faces.
    if (std::abs(direction[i]) < 1e-12f) {
      if (origin[i] < lo[i] || origin[i] > hi[i]) return std::nullopt;
      continue;
    }
    float t0 = (lo[i] - origin[i]) / direction[i];
    float t1 = (hi[i] - origin[i]) / direction[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
    if (enter > exit) return std::nullopt;
  }
  // A negative entry means the box surrounds the origin or lies behind it.
  if (enter < 0.0f || enter > maxDistance) return std::nullopt;
  return enter;
}

Bounds BoxCollider::Bounds() const {
  return TransformBounds(GetTransform().LocalToWorld(), engine::Bounds(Center, glm::abs(Size)));
}

void BoxCollider::Fields(FieldIO& io) {
  io("center", Center);
  io("size", Size);
}

std::optional<RaycastHit> Physics::Raycast(const World& world, const Ray& ray, float maxDistance) {
  std::optional<RaycastHit> best;
  for (BoxCollider* collider : world.FindObjectsOfType<BoxCollider>()) {
    if (!collider->IsActiveAndEnabled()) continue;
    // The limit itself still counts as a hit, so the strict comparison below keeps the first of
    // two equal distances.
    const float limit = best ? best->Distance : maxDistance;
    if (auto t = collider->Raycast(ray, limit); t && (!best || *t < best->Distance)) {
      best = RaycastHit{collider, ray.GetPoint(*t), *t};
    }
  }
  return best;
}

}  // namespace engine
