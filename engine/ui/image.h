#pragma once
// Pictures in the UI.
//
// Image: a sprite (PNG or SVG asset) stretched over its rectangle, or with
// PreserveAspect fitted inside it, centred; without a sprite a plain coloured rectangle.
// A full-screen Image with RaycastTarget on is a modal blocker: it catches every tap
// over the UI and the world beneath it, even when fully transparent.
// Scene fields: "sprite", "preserveAspect", and the graphic fields.
//
// RawImage: a texture (a picture asset or a render texture, e.g. video frames) with a
// rectangle of it to show (uvRect: x, y, width, height in texture fractions).
// Scene fields: "texture", "uvRect", and the graphic fields.

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/fields.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  bool PreserveAspect = false;

  const std::string& SpritePath() const { return sprite.path; }
  // An empty path shows a plain rectangle.
  void SetSprite(const std::string& assetPath);

  void AddToFrame(RenderFrame& frame, const UiPlacement& placement,
                  const Color& drawColor) const override;
  void Fields(FieldIO& io) override;

 private:
  const Sprite* LoadedSprite() const;

  AssetRef sprite;
  mutable std::shared_ptr<const Sprite> loaded;  // read on first use
};

class RawImage : public Graphic {
 public:
  // x, y, width, height of the texture to show, in fractions of it.
  glm::vec4 UvRect{0.0f, 0.0f, 1.0f, 1.0f};

  const std::string& TexturePath() const { return texture.path; }
  void SetTexture(const std::string& assetPath);
  const std::shared_ptr<const RenderTexture>& GetRenderTexture() const { return renderTexture; }
  // Shows the render texture (instead of the picture asset); null shows the asset again.
  void SetRenderTexture(std::shared_ptr<const RenderTexture> value) {
    renderTexture = std::move(value);
  }

  void AddToFrame(RenderFrame& frame, const UiPlacement& placement,
                  const Color& drawColor) const override;
  void Fields(FieldIO& io) override;

 private:
  AssetRef texture;
  std::shared_ptr<const RenderTexture> renderTexture;
};

}  // namespace engine
