/*
 * Builds the parts of a frame so that comparing frames stays cheap. Paths compare by table
 * address, and texture references carry the version read here, so equality covers more than the
 * pointer.
 */
#include "engine/render/render_frame.h"

#include <algorithm>
#include <mutex>
#include <ostream>
#include <unordered_set>

namespace engine {

AssetPath::AssetPath(const std::string& path) {
  // Empty paths must keep pointing at EMPTY: a table entry would have another address and compare
  // unequal to a default AssetPath.
  if (path.empty()) return;
  // Nodes of an unordered set stay put as it grows, so the pointers stay valid.
  static std::mutex mutex;
  static std::unordered_set<std::string> table;
  std::lock_guard lock(mutex);
  text = &*table.insert(path).first;
}

SharedText::SharedText(std::string value) {
  if (!value.empty()) text = std::make_shared<const std::string>(std::move(value));
}

std::ostream& operator<<(std::ostream& out, const AssetPath& path) {
  return out << path.str();
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) {
  return out << text.str();
}

TextureRef TextureRef::Asset(const AssetPath& assetPath) {
  TextureRef ref;
  ref.path = assetPath;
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
  // Spans 0 to 10 and 15 to 20 give x0 = 15 and x1 = 10; the clamp turns -5 into 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

OverlayQuad& RenderFrame::AddQuad(const OverlayQuad& quad, std::optional<Rect> clip) {
  overlay.push_back({quad, clip});
  // Points into overlay, so the next add may invalidate it.
  return std::get<OverlayQuad>(overlay.back().item);
}

OverlayText& RenderFrame::AddText(const OverlayText& text, std::optional<Rect> clip) {
  overlay.push_back({text, clip});
  return std::get<OverlayText>(overlay.back().item);
}

std::vector<const SpriteDraw*> RenderFrame::Sprites() const {
  std::vector<const SpriteDraw*> out;
  for (const auto& t : transparent) {
    // These pointers last only while transparent is left unchanged.
    if (const auto* s = t.Sprite()) out.push_back(s);
  }
  return out;
}

}  // namespace engine
