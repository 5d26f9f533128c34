#pragma once
// Numbers written by people (command-line options, script arguments), read once into
// their final type and range. Only plain decimal forms are accepted: no exponents,
// leading "+", spaces, hexadecimal, "nan" or "inf".

#include <charconv>
#include <optional>
#include <string_view>

namespace engine {

// A whole number from `min` to `max` ("12", "-3"); "2.9", "1e3" and "12abc" are not.
template <class Int>
std::optional<Int> ParseWholeNumber(std::string_view text, Int min, Int max) {
  Int value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

// A finite decimal number from `min` to `max` ("0.5", "-12", ".25").
std::optional<double> ParseDecimalNumber(std::string_view text, double min, double max);

}  // namespace engine
