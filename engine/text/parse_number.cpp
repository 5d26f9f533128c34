#include "engine/text/parse_number.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

// Reads the whole text as a plain decimal ("-12.5", "3", ".5"); false when it is not one.
bool ReadFixed(std::string_view text, double& value) {
#if __cpp_lib_to_chars >= 201611L
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  return error == std::errc() && end == text.data() + text.size();
#else
  // Standard libraries without floating-point from_chars: the same grammar checked here,
  // then read by strtod (in the C locale every run starts with).
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  const std::string copy(text);
  value = std::strtod(copy.c_str(), nullptr);
  return true;
#endif
}

}  // namespace

std::optional<double> ParseDecimalNumber(std::string_view text, double min, double max) {
  double value = 0.0;
  if (!ReadFixed(text, value)) return std::nullopt;
  // "nan" and "inf" parse in every format; they are turned away here.
  if (!std::isfinite(value) || value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace engine
