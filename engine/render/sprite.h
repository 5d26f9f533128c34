#pragma once
// Sprites: pictures (PNG or SVG assets) drawn as quads. A sprite's size in the world is
// its picture size in pixels divided by its pixels per unit (100), so a 100 x 50 picture
// is 1 x 0.5 units. The picture size comes from the file header (PNG) or the root
// element's width/height or viewBox (SVG); SVG pictures are drawn sharp at any size.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct Sprite {
  static constexpr float PIXELS_PER_UNIT = 100.0f;

  std::string path;  // asset path of the picture
  glm::vec2 pixelSize{0.0f};
  float pixelsPerUnit = PIXELS_PER_UNIT;
  glm::vec2 pivot{0.5f, 0.5f};  // fraction of the size; (0.5, 0.5) is the centre
  bool valid = false;           // the picture was found and its size read

  glm::vec2 WorldSize() const { return pixelSize / pixelsPerUnit; }

  // The sprite of a picture, read once and shared. A missing or unreadable picture logs
  // one line and gives a 1 x 1 unit sprite that draws white.
  static std::shared_ptr<const Sprite> Load(const std::string& assetPath);
};

using SpritePtr = std::shared_ptr<const Sprite>;

// Picture size from the start of a PNG file or the text of an SVG file; false when the
// data does not give one.
bool ReadPngSize(std::string_view data, glm::vec2& size);
bool ReadSvgSize(std::string_view text, glm::vec2& size);

}  // namespace engine
