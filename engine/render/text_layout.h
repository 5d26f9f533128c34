#pragma once
// Line breaking for overlay text, shared by the renderers so that measuring and drawing
// agree. Lines break at "\n" and, with a wrap width, at spaces; a word wider than the
// width on its own is broken between characters.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Width in pixels of one line of text.
using LineMeasure = std::function<float(std::string_view line)>;

// wrapWidth <= 0: break only at "\n".
std::vector<std::string> BreakLines(std::string_view text, float wrapWidth,
                                    const LineMeasure& measure);

// Code points of UTF-8 text; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
// Byte length of the UTF-8 sequence that starts with this byte (1 for malformed bytes).
size_t Utf8SequenceLength(unsigned char lead);

}  // namespace engine
