#pragma once
// The Tallos' colours (cube, glow, Nine's row shades, limbs) and a few shared names.
// The tables are fixed; a lookup outside them logs one error and gives a fallback.

#include <cstdint>
#include <map>
#include <string_view>

#include "engine/color.h"

namespace Quillon::Tallo {

// Names of the scene tags the game uses.
enum class Tags {
  BLOCK_BODY = 0,
  BLOCK_BODY_PROP = 1,
  WOODS_BLOCK = 2,
  WOODS_ITEM = 3,
  WOODS_ITEM_STATIC = 4,
  BLOCK_FEET = 5,
  GROUND = 6,
};

// The tag's name as the scene spells it, e.g. "BLOCK_BODY_PROP".
std::string_view TagName(Tags tag);

class TalloGlobals {
 public:
  static constexpr std::string_view LAYERMASK_BLOCK = "Block";
  static constexpr int32_t RAY_LENGTH = 300;

  // Cube colour for a colour index (1 to 9, 10, 20). Nine is shaded by `nineRow` (1 to
  // 3); every other index ignores it. A missing index gives opaque black.
  static engine::Color GetColor(int32_t talloNum, int32_t nineRow);
  // Glow colour, looked up the same way.
  static engine::Color GetColorGlow(int32_t talloNum, int32_t nineRow);
  // Arm and leg colour by Tallo number (1 to 20).
  static engine::Color GetColorLimb(int32_t talloId);

 private:
  using ColorTable = std::map<int32_t, engine::Color>;
  static const ColorTable& TalloColors();
  static const ColorTable& TalloColorsGlow();
  static const ColorTable& TalloNineColors();
  static const ColorTable& TalloNineColorsGlow();
  static const ColorTable& TalloLimbColors();
};

}  // namespace Quillon::Tallo
