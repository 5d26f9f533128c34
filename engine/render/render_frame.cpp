#include "engine/render/render_frame.h"

#include <algorithm>

namespace engine {

TextureRef TextureRef::Asset(std::string assetPath) {
  TextureRef ref;
  ref.path = std::move(assetPath);
  return ref;
}

TextureRef TextureRef::Of(const std::shared_ptr<const RenderTexture>& texture) {
  TextureRef ref;
  ref.renderTexture = texture;
  ref.renderTextureVersion = texture ? texture->Version() : 0;
  return ref;
}

Rect Rect::Intersect(const Rect& other) const {
  float x0 = std::max(x, other.x);
  float y0 = std::max(y, other.y);
  float x1 = std::min(x + width, other.x + other.width);
  float y1 = std::min(y + height, other.y + other.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

OverlayQuad& RenderFrame::AddQuad(const OverlayQuad& quad, std::optional<Rect> clip) {
  overlay.push_back({quad, clip});
  return std::get<OverlayQuad>(overlay.back().item);
}

OverlayText& RenderFrame::AddText(const OverlayText& text, std::optional<Rect> clip) {
  overlay.push_back({text, clip});
  return std::get<OverlayText>(overlay.back().item);
}

std::vector<const SpriteDraw*> RenderFrame::Sprites() const {
  std::vector<const SpriteDraw*> out;
  for (const auto& t : transparent) {
    if (const auto* s = t.Sprite()) out.push_back(s);
  }
  return out;
}

}  // namespace engine
