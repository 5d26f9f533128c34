/*
 * Converts mouth shapes to timeline names and back through one table indexed by enum value, so its
 * entries must stay in the enum's order.
 */
#include "engine/audio/mouth_shape.h"

#include <array>

namespace engine {

namespace {
constexpr std::array<std::string_view, MOUTH_SHAPE_COUNT> NAMES = {"rest", "A", "E", "O",
                                                                   "U",    "M", "F", "L"};
}  // namespace

std::string_view MouthShapeName(MouthShape shape) {
  const auto index = static_cast<size_t>(shape);
  // A value outside the enum is named as rest.
  return index < NAMES.size() ? NAMES[index] : "rest";
}

std::optional<MouthShape> ParseMouthShape(std::string_view name) {
  for (size_t i = 0; i < NAMES.size(); ++i) {
    if (NAMES[i] == name) return static_cast<MouthShape>(i);
  }
  return std::nullopt;
}

}  // namespace engine
