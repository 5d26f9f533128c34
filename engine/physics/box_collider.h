#pragma once
// A box that rays can hit (pointer taps on world objects). The box lies in its
// object's local space: Center and Size are local, so it turns and scales with the
// object. Disabled colliders and colliders in inactive objects are not hit.
//
// Scene fields: "center", "size".

#include <glm/glm.hpp>
#include <optional>

#include "engine/object.h"
#include "engine/render/bounds.h"
#include "engine/render/ray.h"

namespace engine {

class BoxCollider;

struct RaycastHit {
  BoxCollider* Collider = nullptr;
  glm::vec3 Point{0.0f};
  float Distance = 0.0f;
};

class BoxCollider : public Component {
 public:
  glm::vec3 Center{0.0f};
  glm::vec3 Size{1.0f};

  // The distance along the ray to where it enters the box, if it does within
  // maxDistance. A ray that starts inside the box does not hit it.
  std::optional<float> Raycast(const Ray& ray, float maxDistance) const;
  // The world-space box around the collider.
  engine::Bounds Bounds() const;
  glm::vec3 WorldCenter() const { return GetTransform().TransformPoint(Center); }

  void Fields(FieldIO& io) override;
};

class Physics {
 public:
  static constexpr float MAX_DISTANCE = 1e6f;
  // The nearest hit of the ray among the world's enabled colliders in active objects.
  static std::optional<RaycastHit> Raycast(const World& world, const Ray& ray,
                                           float maxDistance = MAX_DISTANCE);
};

}  // namespace engine
