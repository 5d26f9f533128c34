/*
 * Converts points between world, viewport and screen space and builds the matrices for drawing.
 * HalfExtent underlies the point conversions in both projection modes, and Aspect feeds it and the
 * perspective matrix alike, so picking and drawing agree on the visible area. Screen conversions
 * go through viewport space, and results are computed on each call from the current fields,
 * transform and screen size.
 */
#include "engine/render/camera.h"

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/render/screen.h"
#include "engine/world.h"

namespace engine {

namespace {
const RegisterComponent<Camera> REGISTER{"Camera"};

// Keeps the perspective divide finite for points in the camera's own plane.
float SafeDepth(float z) {
  // The sign is kept so that a point just behind the camera stays behind it; exactly 0 counts as
  // in front.
  constexpr float EPSILON = 1e-6f;
  if (std::abs(z) >= EPSILON) return z;
  return z < 0.0f ? -EPSILON : EPSILON;
}
}  // namespace

std::span<const std::string_view> EnumNames(ClearMode) {
  // Static because the returned span does not own the names.
  static constexpr std::array<std::string_view, 3> NAMES = {"SolidColor", "DepthOnly", "Nothing"};
  return NAMES;
}

Camera* Camera::Main(const World& world) {
  Camera* tagged = nullptr;
  Camera* best = nullptr;
  world.ForEachOfType<Camera>([&](Camera* camera) {
    // The first enabled tagged camera visited wins whatever its depth; the remaining visits then
    // return at once. The strict comparison below keeps the earlier camera when depths are equal.
    if (tagged || !camera->Enabled()) return;
    if (camera->GetGameObject().Tag() == MAIN_CAMERA_TAG) {
      tagged = camera;
    } else if (!best || camera->Depth < best->Depth) {
      best = camera;
    }
  });
  return tagged ? tagged : best;
}

glm::ivec2 Camera::PixelSize() const {
  return Screen::Size();
}

float Camera::Aspect() const {
  if (aspectOverride > 0.0f) return aspectOverride;
  glm::ivec2 size = PixelSize();
  return static_cast<float>(size.x) / static_cast<float>(size.y);
}

glm::vec2 Camera::HalfExtent() const {
  // At 90 degrees the perspective half height is tan(45) = 1; with an aspect of 2 the result is
  // (2, 1).
  float halfHeight = Orthographic ? OrthographicSize : std::tan(glm::radians(FieldOfView) * 0.5f);
  return {halfHeight * Aspect(), halfHeight};
}

glm::mat4 Camera::CameraToWorldMatrix() const {
  const Transform& t = GetTransform();
  return glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
}

glm::mat4 Camera::WorldToCameraMatrix() const {
  return glm::inverse(CameraToWorldMatrix());
}

glm::mat4 Camera::ProjectionMatrix() const {
  // Left-handed camera space (+z forward) to OpenGL clip space with depth -1..1.
  if (Orthographic) {
    glm::vec2 h = HalfExtent();
    return glm::orthoLH_NO(-h.x, h.x, -h.y, h.y, NearClipPlane, FarClipPlane);
  }
  return glm::perspectiveLH_NO(glm::radians(FieldOfView), Aspect(), NearClipPlane, FarClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  glm::vec3 c = glm::vec3(WorldToCameraMatrix() * glm::vec4(world, 1.0f));
  glm::vec2 h = HalfExtent();
  // With a half extent of (1, 1), camera-space (1, 0, 2) gives 1 / 2 = 0.5, hence viewport x 0.75.
  // The returned z is the unadjusted depth, so callers can tell a point behind the camera by its
  // sign.
  glm::vec2 ndc = Orthographic ? glm::vec2(c) / h : glm::vec2(c) / (h * SafeDepth(c.z));
  return {ndc * 0.5f + 0.5f, c.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
  glm::vec2 ndc = glm::vec2(viewport) * 2.0f - 1.0f;
  glm::vec2 h = HalfExtent();
  // Undoes WorldToViewportPoint: viewport x 0.75 at depth 2 becomes 0.5 * 1 * 2 = 1. In
  // perspective, depth 0 collapses every point to the camera's position.
  glm::vec2 xy = Orthographic ? ndc * h : ndc * h * viewport.z;
  return glm::vec3(CameraToWorldMatrix() * glm::vec4(xy, viewport.z, 1.0f));
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& viewport) const {
  glm::vec2 size(PixelSize());
  return {glm::vec2(viewport) * size, viewport.z};
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
  glm::vec2 size(PixelSize());
  return {glm::vec2(screen) / size, screen.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
  glm::vec3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, NearClipPlane});
  glm::vec3 direction;
  if (Orthographic) {
    direction = GetTransform().Forward();
  } else {
    // Perspective rays fan out from the camera's position, so NearClipPlane must be above 0; at 0
    // this difference has no length to normalize. Orthographic rays are parallel.
    direction = nearPoint - GetTransform().Position();
  }
  return {nearPoint, glm::normalize(direction)};
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

CameraView Camera::View() const {
  CameraView view;
  view.view = WorldToCameraMatrix();
  view.projection = ProjectionMatrix();
  view.position = GetTransform().Position();
  view.clear = ClearFlags;
  view.clearColor = BackgroundColor;
  return view;
}

// These keys are the scene format, so renaming one breaks scenes that use it. The aspect override
// is not among them.
void Camera::Fields(FieldIO& io) {
  io("orthographic", Orthographic);
  io("fieldOfView", FieldOfView);
  io("orthographicSize", OrthographicSize);
  io("nearClipPlane", NearClipPlane);
  io("farClipPlane", FarClipPlane);
  io("backgroundColor", BackgroundColor);
  io("clearFlags", ClearFlags);
  io("depth", Depth);
}

}  // namespace engine
