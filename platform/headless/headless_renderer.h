#pragma once
// A render backend without a window: keeps the frames it is given so that tests (and
// --headless runs) can check what would be drawn. Text is measured with a fixed estimate.

#include <cstdint>

#include "engine/render/render_backend.h"

namespace platform {

class HeadlessRenderer : public engine::RenderBackend {
 public:
  explicit HeadlessRenderer(glm::ivec2 drawableSize = {1280, 720});

  void Render(const engine::RenderFrame& frame) override;
  // There is no picture: logs a warning and returns false.
  bool SaveScreenshot(const std::string& pngPath) override;
  glm::ivec2 DrawableSize() const override { return size; }
  void SetDrawableSize(glm::ivec2 value) { size = value; }
  // Each character is 0.5 x size wide (Hangul and other wide characters 1 x size); lines
  // are 1.25 x size apart.
  glm::vec2 MeasureText(const std::string& font, float fontSize, const std::string& text,
                        float wrapWidth = 0.0f) override;
  // Frames that differed from the one before.
  uint64_t FramesDrawn() const override { return drawn; }

  // Every call of Render, changed or not.
  uint64_t FramesSubmitted() const { return submitted; }
  const engine::RenderFrame& LastFrame() const { return last; }

 private:
  glm::ivec2 size;
  engine::RenderFrame last;
  uint64_t submitted = 0;
  uint64_t drawn = 0;
};

}  // namespace platform
