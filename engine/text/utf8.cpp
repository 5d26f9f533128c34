#include "engine/text/utf8.h"

namespace engine {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Length of the well-formed sequence that starts at `at`, or 0 when it is ill-formed;
// `valid` gets how many of its bytes look right before the fault.
size_t SequenceLength(std::string_view text, size_t at, size_t& valid) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  valid = 0;
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80;  // allowed range of the first continuation byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  valid = 1;
  for (size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return 0;
    const unsigned char c = byte(at + i);
    const unsigned char lo = i == 1 ? low : 0x80;
    const unsigned char hi = i == 1 ? high : 0xBF;
    if (c < lo || c > hi) return 0;
    ++valid;
  }
  return length;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  size_t valid = 0;
  for (size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {  // most text is ASCII
      ++at;
      continue;
    }
    const size_t length = SequenceLength(text, at, valid);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string ToValidUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  size_t valid = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t length = SequenceLength(text, at, valid);
    if (length > 0) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      out.append(REPLACEMENT);
      at += valid > 0 ? valid : 1;
    }
  }
  return out;
}

}  // namespace engine
