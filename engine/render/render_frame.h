#pragma once
// Everything one frame draws, as plain data: the camera, the light, the world's meshes
// and sprites, and a screen-space overlay (UI) drawn over the world. Built each frame by
// BuildRenderFrame and the UI, handed to a RenderBackend. Two equal frames look the
// same, which lets the renderer skip frames in which nothing changed.

#include <glm/glm.hpp>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/color.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"

namespace engine {

// An asset path kept for the life of the program in a shared table: copies and
// comparisons are a pointer's, so frames name their pictures without copying text.
class AssetPath {
 public:
  AssetPath() = default;
  AssetPath(const std::string& path);  // NOLINT(google-explicit-constructor)
  AssetPath(const char* path) : AssetPath(std::string(path)) {}  // NOLINT

  const std::string& str() const { return *text; }
  operator const std::string&() const { return *text; }  // NOLINT
  bool empty() const { return text->empty(); }

  friend bool operator==(const AssetPath& a, const AssetPath& b) { return a.text == b.text; }

 private:
  static inline const std::string EMPTY;
  const std::string* text = &EMPTY;
};

// A text shared between its owner and the frames that show it: copying one into a frame
// is a reference count, and a frame kept for comparison keeps its text alive.
class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string value);  // NOLINT(google-explicit-constructor)
  SharedText(const char* value) : SharedText(std::string(value)) {}  // NOLINT

  const std::string& str() const { return text ? *text : EMPTY; }
  operator const std::string&() const { return str(); }  // NOLINT
  bool empty() const { return str().empty(); }

  friend bool operator==(const SharedText& a, const SharedText& b) {
    return a.text == b.text || a.str() == b.str();
  }

 private:
  static inline const std::string EMPTY;
  std::shared_ptr<const std::string> text;
};

std::ostream& operator<<(std::ostream& out, const AssetPath& path);
std::ostream& operator<<(std::ostream& out, const SharedText& text);

// A picture to draw: a PNG or SVG asset, or a render texture.
struct TextureRef {
  AssetPath path;
  std::shared_ptr<const RenderTexture> renderTexture;
  uint64_t renderTextureVersion = 0;  // taken when the frame is built

  static TextureRef Asset(const AssetPath& assetPath);
  static TextureRef Of(const std::shared_ptr<const RenderTexture>& texture);
  bool Empty() const { return path.empty() && !renderTexture; }

  friend bool operator==(const TextureRef&, const TextureRef&) = default;
};

enum class ClearMode { SolidColor, DepthOnly, Nothing };

struct CameraView {
  glm::mat4 view{1.0f};        // world to camera (camera looks along +z)
  glm::mat4 projection{1.0f};  // camera to clip space (OpenGL, z from -1 to 1)
  glm::vec3 position{0.0f};
  ClearMode clear = ClearMode::SolidColor;
  Color clearColor = Color::Black();

  friend bool operator==(const CameraView&, const CameraView&) = default;
};

// One directional light plus ambient. A surface gets
//   colour x (ambient + lightColor x intensity x max(0, n . -direction)).
struct LightSetup {
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // the way the light travels, unit length
  Color color = Color::White();
  float intensity = 0.0f;
  Color ambient = Color::White();

  friend bool operator==(const LightSetup&, const LightSetup&) = default;
};

struct MeshDraw {
  std::shared_ptr<const Mesh> mesh;
  int subMesh = 0;
  std::shared_ptr<const Material> material;
  uint64_t materialVersion = 0;  // taken when the frame is built
  glm::mat4 world{1.0f};

  friend bool operator==(const MeshDraw&, const MeshDraw&) = default;
};

// A sprite quad in the world, unlit and blended.
struct SpriteDraw {
  TextureRef texture;     // empty: a plain coloured quad
  glm::vec2 size{1.0f};   // world units, before the object's scale
  glm::vec2 pivot{0.5f};  // fraction of the size at the object's origin
  glm::mat4 world{1.0f};
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;

  friend bool operator==(const SpriteDraw&, const SpriteDraw&) = default;
};

// Blended things in the world, in draw order: by sorting order, then far to near.
struct TransparentDraw {
  std::variant<MeshDraw, SpriteDraw> draw;
  int sortingOrder = 0;
  float depth = 0.0f;  // distance along the camera's view direction

  const SpriteDraw* Sprite() const { return std::get_if<SpriteDraw>(&draw); }
  const MeshDraw* Mesh() const { return std::get_if<MeshDraw>(&draw); }

  friend bool operator==(const TransparentDraw&, const TransparentDraw&) = default;
};

// A rectangle in drawable pixels, origin bottom-left.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  bool Contains(glm::vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  // The overlap of two rectangles (zero size when they do not meet).
  Rect Intersect(const Rect& other) const;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// A coloured or textured rectangle of the overlay.
struct OverlayQuad {
  Rect rect;
  Color color = Color::White();
  TextureRef texture;                    // empty: plain colour
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0 (bottom-left), u1, v1 of the texture
  float rotation = 0.0f;                 // degrees, counter-clockwise about the pivot
  glm::vec2 pivot{0.5f};                 // fraction of the rect

  friend bool operator==(const OverlayQuad&, const OverlayQuad&) = default;
};

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

// A run of text laid out inside a rectangle of the overlay.
struct OverlayText {
  SharedText text;     // UTF-8; "\n" starts a new line
  std::string font;    // "" for the default font (see RenderBackend::MeasureText)
  float size = 32.0f;  // pixels
  Color color = Color::Black();
  Rect rect;
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  bool wrap = true;  // break lines at the rect's width

  friend bool operator==(const OverlayText&, const OverlayText&) = default;
};

struct OverlayItem {
  std::variant<OverlayQuad, OverlayText> item;
  std::optional<Rect> clip;  // pixels outside are not drawn

  const OverlayQuad* Quad() const { return std::get_if<OverlayQuad>(&item); }
  const OverlayText* Text() const { return std::get_if<OverlayText>(&item); }

  friend bool operator==(const OverlayItem&, const OverlayItem&) = default;
};

struct RenderFrame {
  glm::ivec2 size{0};      // drawable size the frame was built for
  bool hasCamera = false;  // without a camera only the overlay is drawn, over black
  CameraView camera;
  LightSetup light;
  std::vector<MeshDraw> opaque;
  std::vector<TransparentDraw> transparent;
  // Drawn last, in order, over the world without depth.
  std::vector<OverlayItem> overlay;

  OverlayQuad& AddQuad(const OverlayQuad& quad, std::optional<Rect> clip = std::nullopt);
  OverlayText& AddText(const OverlayText& text, std::optional<Rect> clip = std::nullopt);

  // The sprites among the transparent draws, in draw order.
  std::vector<const SpriteDraw*> Sprites() const;

  friend bool operator==(const RenderFrame&, const RenderFrame&) = default;
};

}  // namespace engine
