/*
 * Each picture graphic adds one quad to the frame, built by QuadAt from the placement and the
 * finished colour. Image names its texture by path and loads the sprite itself only when it needs
 * the pixel size to keep the aspect. That sprite is cached, so whatever changes the path must also
 * drop the cache.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/component_registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
const RegisterComponent<Image> REGISTER_IMAGE{"Image"};
const RegisterComponent<RawImage> REGISTER_RAW_IMAGE{"RawImage"};

OverlayQuad QuadAt(const UiPlacement& placement, const Color& color) {
  OverlayQuad quad;
  quad.rect = placement.rect;
  quad.color = color;
  quad.rotation = placement.rotation;
  quad.pivot = placement.pivot;
  return quad;
}

// The largest rectangle of the picture's aspect inside `rect`, centred; the pivot stays
// where it was on the screen.
void FitAspect(OverlayQuad& quad, glm::vec2 pictureSize) {
  // An empty picture or rectangle leaves the quad stretched as it was and keeps the divisions
  // below away from zero.
  if (pictureSize.x <= 0.0f || pictureSize.y <= 0.0f) return;
  const Rect r = quad.rect;
  if (r.width <= 0.0f || r.height <= 0.0f) return;
  // The tighter side decides: a 50 x 50 picture in a 200 x 100 rectangle gets min(4, 2) = 2, so it
  // becomes 100 x 100 with 50 pixels free left and right.
  const float scale = std::min(r.width / pictureSize.x, r.height / pictureSize.y);
  const glm::vec2 size = pictureSize * scale;
  const glm::vec2 pivotPoint(r.x + r.width * quad.pivot.x, r.y + r.height * quad.pivot.y);
  quad.rect = {r.x + (r.width - size.x) * 0.5f, r.y + (r.height - size.y) * 0.5f, size.x, size.y};
  // The pivot may leave the 0 to 1 range: in that example a pivot x of 0 becomes -0.5.
  quad.pivot = (pivotPoint - glm::vec2(quad.rect.x, quad.rect.y)) / size;
}
}  // namespace

void Image::SetSprite(const std::string& assetPath) {
  if (sprite.path == assetPath) return;
  sprite.path = assetPath;
  loaded.reset();
}

const Sprite* Image::LoadedSprite() const {
  if (sprite.Empty()) return nullptr;
  if (!loaded) loaded = Sprite::Load(sprite.path);
  return loaded && loaded->valid ? loaded.get() : nullptr;
}

void Image::AddToFrame(RenderFrame& frame, const UiPlacement& placement,
                       const Color& drawColor) const {
  OverlayQuad quad = QuadAt(placement, drawColor);
  if (!sprite.Empty()) {
    quad.texture = TextureRef::Asset(sprite.path);
    if (PreserveAspect) {
      if (const Sprite* s = LoadedSprite()) FitAspect(quad, s->pixelSize);
    }
  }
  frame.AddQuad(quad);
}

void Image::Fields(FieldIO& io) {
  Graphic::Fields(io);
  io("sprite", sprite);
  io("preserveAspect", PreserveAspect);
  // Reading may have replaced the path without going through SetSprite.
  if (io.Reading()) loaded.reset();
}

void RawImage::SetTexture(const std::string& assetPath) {
  texture.path = assetPath;
}

void RawImage::AddToFrame(RenderFrame& frame, const UiPlacement& placement,
                          const Color& drawColor) const {
  OverlayQuad quad = QuadAt(placement, drawColor);
  if (renderTexture) {
    quad.texture = TextureRef::Of(renderTexture);
  } else if (!texture.Empty()) {
    quad.texture = TextureRef::Asset(texture.path);
  }
  // Turns origin and size into two corners: (0.25, 0, 0.5, 1) becomes (0.25, 0, 0.75, 1).
  quad.uv = {UvRect.x, UvRect.y, UvRect.x + UvRect.z, UvRect.y + UvRect.w};
  frame.AddQuad(quad);
}

void RawImage::Fields(FieldIO& io) {
  Graphic::Fields(io);
  io("texture", texture);
  io("uvRect", UvRect);
}

}  // namespace engine
