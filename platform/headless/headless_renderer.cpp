/*
 * Stores the latest frame and counts submissions and changes instead of drawing, and measures text
 * by a fixed rule so that layouts come out the same without any font.
 */
#include "platform/headless/headless_renderer.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/render/text_layout.h"

namespace platform {

namespace {

// East Asian wide characters take a full em, everything else half of one.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFF60);
}

float EstimateWidth(std::string_view line, float fontSize) {
  float width = 0.0f;
  for (char32_t c : engine::DecodeUtf8(line)) width += (IsWide(c) ? 1.0f : 0.5f) * fontSize;
  return width;
}

}  // namespace

HeadlessRenderer::HeadlessRenderer(glm::ivec2 drawableSize) : size(drawableSize) {}

void HeadlessRenderer::Render(const engine::RenderFrame& frame) {
  ++submitted;
  // The drawn test makes the first frame count even if it equals the empty one that last begins
  // with.
  if (drawn > 0 && frame == last) return;
  last = frame;
  ++drawn;
}

bool HeadlessRenderer::SaveScreenshot(const std::string& pngPath) {
  engine::Log::Warning("[Render] SaveScreenshot: no picture without a window; \"" + pngPath +
                       "\" not written");
  return false;
}

glm::vec2 HeadlessRenderer::MeasureText(const std::string&, float fontSize, const std::string& text,
                                        float wrapWidth) {
  // Breaking and measuring share one estimate, so lines fit the width they were broken for. At
  // size 20, "Hi" is 20 wide and, as one line, 25 high.
  auto measure = [&](std::string_view line) { return EstimateWidth(line, fontSize); };
  auto lines = engine::BreakLines(text, wrapWidth, measure);
  float width = 0.0f;
  for (const auto& line : lines) width = std::max(width, measure(line));
  return {width, static_cast<float>(lines.size()) * fontSize * 1.25f};
}

}  // namespace platform
