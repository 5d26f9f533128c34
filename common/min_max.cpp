/*
 * Turns floats and pairs of bounds into short text with at most seven significant digits: 0.5
 * gives "0.5".
 */
#include "common/min_max.h"

#include <cstdio>

namespace Quillon {

std::string FormatNumber(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
  return buf;
}

std::string MinMax::ToString() const {
  return "(min=" + FormatNumber(Min) + ", max=" + FormatNumber(Max) + ")";
}

}  // namespace Quillon
