#pragma once
// Draws a sprite as a quad in the world, facing -z, centred on its pivot. Sprites are
// unlit and blended, ordered by sorting order and then far to near. The colour it draws
// with is its colour times its material's "_Color".
//
// Scene fields: "sprite" (picture path), "color", "flipX", "flipY", and the common
// renderer fields (see Renderer).

#include <string>

#include "engine/color.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer();

  bool FlipX = false;
  bool FlipY = false;

  // The sprite shown; null shows nothing.
  const std::shared_ptr<const engine::Sprite>& Sprite() const { return sprite; }
  void SetSprite(std::shared_ptr<const engine::Sprite> value);
  // Shows the picture at that asset path; an empty path shows nothing.
  void SetSprite(const std::string& assetPath);

  const Color& GetColor() const { return color; }
  void SetColor(const Color& value) { color = value; }

  // Size in world units before the object's scale (zero without a sprite).
  glm::vec2 Size() const;
  engine::Bounds Bounds() const override;
  // The sprite's picture as a frame draws it (empty: a plain quad).
  const TextureRef& Picture() const { return picture; }
  void Fields(FieldIO& io) override;

 private:
  std::shared_ptr<const engine::Sprite> sprite;
  TextureRef picture;  // the sprite's picture as frames name it (empty when not valid)
  Color color = Color::White();
};

}  // namespace engine
