/*
 * Holds a sprite with its tint and flips, and works out the world box used for culling. SetSprite
 * keeps the picture reference in step with the sprite, so frame building can read it without
 * looking at the sprite's validity again.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/component_registry.h"
#include "engine/fields.h"

namespace engine {

namespace {
const RegisterComponent<SpriteRenderer> REGISTER{"SpriteRenderer"};
}

SpriteRenderer::SpriteRenderer() : Renderer(Kind::Sprite) {
  SetSharedMaterial(Material::DefaultSprite());
}

void SpriteRenderer::SetSprite(std::shared_ptr<const engine::Sprite> value) {
  sprite = std::move(value);
  // An invalid sprite keeps its size but names no picture, so a plain quad is drawn.
  picture = sprite && sprite->valid ? TextureRef::Asset(sprite->path) : TextureRef();
}

void SpriteRenderer::SetSprite(const std::string& assetPath) {
  SetSprite(assetPath.empty() ? nullptr : Sprite::Load(assetPath));
}

glm::vec2 SpriteRenderer::Size() const {
  return sprite ? sprite->WorldSize() : glm::vec2(0.0f);
}

Bounds SpriteRenderer::Bounds() const {
  if (!sprite) return engine::Bounds(GetTransform().Position(), glm::vec3(0.0f));
  glm::vec2 size = Size();
  // The object's origin lies at the pivot, so the box shifts the other way: pivot (0, 0) with size
  // 2 x 1 puts the centre at (1, 0.5).
  glm::vec2 center = (glm::vec2(0.5f) - sprite->pivot) * size;
  return TransformBounds(GetTransform().LocalToWorld(),
                         engine::Bounds(glm::vec3(center, 0.0f), glm::vec3(size, 0.0f)));
}

void SpriteRenderer::Fields(FieldIO& io) {
  std::string path = sprite ? sprite->path : std::string();
  io("sprite", path);
  // Only a changed path loads again; an empty one removes the sprite.
  if (io.Reading() && path != (sprite ? sprite->path : std::string())) SetSprite(path);
  io("color", color);
  io("flipX", FlipX);
  io("flipY", FlipY);
  Renderer::Fields(io);
}

}  // namespace engine
