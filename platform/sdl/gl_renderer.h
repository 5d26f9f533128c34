#pragma once
// The OpenGL renderer of an SdlWindow. Draws a RenderFrame in three passes: opaque
// meshes (depth tested and written), then the blended meshes and sprites in their sorted
// order (depth tested, not written), then the overlay in pixels without depth. A frame
// equal to the last one drawn is not drawn again (and not presented), unless the window
// lost its contents. The last picture is kept (in the back buffer where presenting
// leaves it alone, else in an offscreen canvas), and a changed frame redraws only the
// boxes of pixels its changed draws cover (engine/render/frame_damage.h).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/render_backend.h"
#include "platform/sdl/sdl_window.h"

namespace platform {

class GlRenderer : public engine::RenderBackend {
 public:
  // The window must be open and outlive the renderer.
  explicit GlRenderer(SdlWindow& window);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Shaders compiled and fonts available.
  bool IsReady() const;

  void Render(const engine::RenderFrame& frame) override;
  bool SaveScreenshot(const std::string& pngPath) override;
  glm::ivec2 DrawableSize() const override;
  glm::vec2 MeasureText(const std::string& font, float size, const std::string& text,
                        float wrapWidth = 0.0f) override;
  uint64_t FramesDrawn() const override;

  // Draws, where no pixel shows, the next combination of program, pass state and kind of
  // texture the renderer uses that has not been drawn yet, so that drivers which build a
  // shader variant on the first draw of each combination (Mesa's llvmpipe: tens of
  // milliseconds each) do it now, while a screen waits, rather than on a new screen's
  // first frames. Call between frames; false once every combination has been drawn.
  bool WarmUpStep();

  // The last frame's pixels, as kept (or drawn again into the back buffer, not
  // presented): RGBA rows from the bottom, DrawableSize() wide. Empty before the first
  // frame.
  std::vector<uint8_t> ReadPixels();

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace platform
