/*
 * Builds the log text of a limb binding, reading the limb and cube through their references so
 * that a lost one leaves an empty name.
 */
#include "character/limb_offset.h"

#include <cstdio>

#include "character/tallo_cube.h"

namespace Quillon::Tallo {

namespace {
std::string Decimals4(float value) {
  char text[32];
  // Fixed to four decimals, so 0.3 reads "0.3000"; snprintf cuts a text that would not fit the
  // buffer.
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
  return text;
}
}  // namespace

std::string LimbOffset::ToString() const {
  const engine::Transform* limb = Limb.Get();
  const TalloCube* cube = Cube.Get();
  return "[LimbOffset] Limb=" + (limb ? limb->GetGameObject().Name() + " (Transform)" : "") +
         ", Offset=(" + Decimals4(Offset.x) + ", " + Decimals4(Offset.y) + ", " +
         Decimals4(Offset.z) + "), Cube=" + (cube ? cube->Name() + " (TalloCube)" : "") +
         ", IsDirty=" + (IsDirty ? "true" : "false");
}

}  // namespace Quillon::Tallo
