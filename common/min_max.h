#pragma once
// A plain pair of bounds, copied whole.

#include <string>

#include "engine/fields.h"

namespace Quillon {

struct MinMax {
  float Min = 0.0f;
  float Max = 0.0f;

  MinMax() = default;
  MinMax(int min, int max) : Min(static_cast<float>(min)), Max(static_cast<float>(max)) {}

  // "(min=" Min ", max=" Max ")", each in the default number format.
  std::string ToString() const;

  void Fields(engine::FieldIO& io) {
    io("Min", Min);
    io("Max", Max);
  }
};

// Formats a float the way text fields show numbers: no trailing zeros ("1", "0.5").
std::string FormatNumber(float value);

}  // namespace Quillon
