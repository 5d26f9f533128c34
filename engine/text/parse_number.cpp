#include "engine/text/parse_number.h"

#include <cmath>

namespace engine {

std::optional<double> ParseDecimalNumber(std::string_view text, double min, double max) {
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // "nan" and "inf" parse in every format; they are turned away here.
  if (!std::isfinite(value) || value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace engine
