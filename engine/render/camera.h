#pragma once
// A camera: looks along its object's +z with its y up (the world is left-handed). The
// scale of its object is ignored.
//
// Coordinate spaces of the conversions:
//   viewport: (0, 0) bottom-left to (1, 1) top-right of the picture
//   screen:   pixels of the drawable area, origin bottom-left
//   in both, z is the distance in world units in front of the camera (along its +z).
//
// Scene fields: "orthographic", "fieldOfView" (vertical, degrees), "orthographicSize"
// (half the visible height), "nearClipPlane", "farClipPlane", "backgroundColor",
// "clearFlags" ("SolidColor", "DepthOnly", "Nothing"), "depth".

#include <glm/glm.hpp>
#include <span>
#include <string_view>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/render/ray.h"
#include "engine/render/render_frame.h"

namespace engine {

std::span<const std::string_view> EnumNames(ClearMode);

class Camera : public Component {
 public:
  static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";

  bool Orthographic = false;
  float FieldOfView = 60.0f;
  float OrthographicSize = 5.0f;
  float NearClipPlane = 0.3f;
  float FarClipPlane = 1000.0f;
  Color BackgroundColor = Color::Bytes(49, 77, 121);
  ClearMode ClearFlags = ClearMode::SolidColor;
  // Of several enabled cameras the one with the lowest depth is the main one unless one is
  // tagged "MainCamera".
  float Depth = 0.0f;

  // The enabled camera tagged "MainCamera" in `world`, else the enabled camera
  // of lowest depth; null when there is none.
  static Camera* Main(const World& world);

  // Width over height: the drawable's (see Screen) unless set.
  float Aspect() const;
  void SetAspect(float aspect) { aspectOverride = aspect; }
  void ResetAspect() { aspectOverride = 0.0f; }
  // Size of the picture in pixels (the drawable size).
  glm::ivec2 PixelSize() const;
  int PixelWidth() const { return PixelSize().x; }
  int PixelHeight() const { return PixelSize().y; }

  glm::mat4 WorldToCameraMatrix() const;
  glm::mat4 CameraToWorldMatrix() const;
  glm::mat4 ProjectionMatrix() const;

  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
  glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
  // From the near plane through the point (z ignored); direction of unit length.
  Ray ScreenPointToRay(const glm::vec3& screen) const;
  Ray ViewportPointToRay(const glm::vec3& viewport) const;

  // The matrices and clear settings for one frame.
  CameraView View() const;

  void Fields(FieldIO& io) override;

 private:
  // Half the visible width and height at distance 1 (perspective) or at any distance
  // (orthographic).
  glm::vec2 HalfExtent() const;

  float aspectOverride = 0.0f;
};

}  // namespace engine
