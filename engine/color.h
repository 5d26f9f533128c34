#pragma once
// RGBA colour with float channels in [0, 1].

#include <cstdint>
#include <string>

namespace engine {

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f)
      : r(red), g(green), b(blue), a(alpha) {}

  // From 8-bit channels, e.g. Color::Bytes(255, 128, 0).
  static constexpr Color Bytes(int red, int green, int blue, int alpha = 255) {
    return {static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
            static_cast<float>(blue) / 255.0f, static_cast<float>(alpha) / 255.0f};
  }
  // Parses "#RRGGBB" or "#RRGGBBAA"; false on anything else.
  static bool FromHex(const std::string& text, Color& out);
  std::string ToHex() const;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  friend constexpr bool operator==(const Color&, const Color&) = default;
};

Color Lerp(const Color& a, const Color& b, float t);

}  // namespace engine
