#pragma once
// What draws frames: the OpenGL renderer on a real window, or the headless recorder in
// tests and in --headless runs.

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>

#include "engine/render/render_frame.h"

namespace engine {

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  // Draws the frame and shows it. A frame equal to the last one drawn may be skipped.
  virtual void Render(const RenderFrame& frame) = 0;
  // Writes the last frame as a PNG file; false (with a log line) when that cannot be done.
  virtual bool SaveScreenshot(const std::string& pngPath) = 0;
  // Size of the drawing area in pixels (larger than the window size on high-DPI screens).
  virtual glm::ivec2 DrawableSize() const = 0;
  // Width and height in pixels that `text` takes at `size` pixels in `font` ("" for the
  // default font: Andika, falling back to Noto Sans CJK for Korean), one line per "\n";
  // with wrapWidth > 0, lines also break at spaces to stay within that width.
  virtual glm::vec2 MeasureText(const std::string& font, float size, const std::string& text,
                                float wrapWidth = 0.0f) = 0;
  // Frames actually drawn so far (skipped unchanged frames do not count).
  virtual uint64_t FramesDrawn() const = 0;
};

}  // namespace engine
