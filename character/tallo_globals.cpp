/*
 * Answers colour queries for cubes, glows and limbs from fixed tables, and spells out the scene
 * tags. The cube and glow queries each pass their own pair of tables to one shared lookup, which
 * tries the row shades first for Nine and then the table by index. Limb colours take a shorter
 * path of their own, with no row shades. A miss is logged and still yields a colour, so callers
 * get no failure signal beyond the log. Colours are returned by value, which leaves the shared
 * tables unchanged whatever a caller does with the result.
 */
#include "character/tallo_globals.h"

#include <string>

#include "engine/log.h"

namespace Quillon::Tallo {

namespace {

using ColorTable = std::map<int32_t, engine::Color>;

// The cube and glow lookups share their steps and differ only in tables and the text
// of the nine-row message.
engine::Color Lookup(int32_t talloNum, int32_t nineRow, const ColorTable& colors,
                     const ColorTable& nineColors, const char* nineRowMessage) {
  // Zero is reported but not turned away: no table has a key 0, so the search below misses too,
  // logs its own message and ends in black.
  if (talloNum == 0) {
    engine::Log::Error("[Globals] GetColor: talloId is 0, it should be 1-10. talloId=" +
                       std::to_string(talloNum));
  }
  // Rows count from 1 but the shades are keyed from 0, so row 3 reads key 2. A row outside 1 to 3,
  // say 0 with key -1, is logged with the shifted key and then falls through to the plain entry
  // for 9, a mid grey rather than black.
  if (talloNum == 9) {
    int32_t key = nineRow - 1;
    if (auto it = nineColors.find(key); it != nineColors.end()) return it->second;
    engine::Log::Error(std::string(nineRowMessage) + std::to_string(talloNum) +
                       ", ninerow=" + std::to_string(key));
  }
  if (auto it = colors.find(talloNum); it != colors.end()) return it->second;
  engine::Log::Error("[Globals.GetColor] The color for the talloId does not exist, index =" +
                     std::to_string(talloNum));
  return engine::Color::Black();
}

}  // namespace

// The views point at string literals, so they stay valid for the whole run. A value outside the
// enumerators gives an empty view.
std::string_view TagName(Tags tag) {
  switch (tag) {
    case Tags::BLOCK_BODY:
      return "BLOCK_BODY";
    case Tags::BLOCK_BODY_PROP:
      return "BLOCK_BODY_PROP";
    case Tags::WOODS_BLOCK:
      return "WOODS_BLOCK";
    case Tags::WOODS_ITEM:
      return "WOODS_ITEM";
    case Tags::WOODS_ITEM_STATIC:
      return "WOODS_ITEM_STATIC";
    case Tags::BLOCK_FEET:
      return "BLOCK_FEET";
    case Tags::GROUND:
      return "GROUND";
  }
  return {};
}

engine::Color TalloGlobals::GetColor(int32_t talloNum, int32_t nineRow) {
  return Lookup(talloNum, nineRow, TalloColors(), TalloNineColors(),
                "[Globals.GetColor] The color for the talloId does not exist, TalloId =");
}

engine::Color TalloGlobals::GetColorGlow(int32_t talloNum, int32_t nineRow) {
  return Lookup(talloNum, nineRow, TalloColorsGlow(), TalloNineColorsGlow(),
                "[Globals.GetColorGlow] The color for the talloId does not exist, TalloId =");
}

// Takes the whole Tallo number, not a cube colour index: 13 has an entry here but would miss in
// the cube and glow tables.
engine::Color TalloGlobals::GetColorLimb(int32_t talloId) {
  if (talloId == 0) {
    engine::Log::Error("[Globals] GetColorLimb: talloId is 0, it should be 1-10. talloId=" +
                       std::to_string(talloId));
  }
  const ColorTable& limbs = TalloLimbColors();
  if (auto it = limbs.find(talloId); it != limbs.end()) return it->second;
  engine::Log::Error("[Globals.GetColorLimb] The color for the talloId does not exist, talloId =" +
                     std::to_string(talloId));
  return engine::Color::Black();
}

// Tables live in function statics so that they exist before any caller, whatever the
// order in which the program's statics are built.

const TalloGlobals::ColorTable& TalloGlobals::TalloColors() {
  // Indices 11 to 19 have no entry and come out black. The entry for 9 is reached only when the
  // nine-row is out of range.
  static const ColorTable TABLE = {
      {1, {0.8301f, 0.0822f, 0.1287f}},
      {2, {0.88679f, 0.48376f, 0.05437f}},
      {3, {0.83018f, 0.7569f, 0.05873f}},
      {4, {0.2403f, 0.76415f, 0.0036f}},
      {5, {0.10453f, 0.69867f, 0.82745f}},
      {6, {0.32761f, 0.14925f, 0.73585f}},
      {7, {0.68257f, 0.40948f, 0.81132f}},
      {8, {0.83962f, 0.14654f, 0.66731f}},
      {9, {0.5f, 0.5f, 0.5f}},
      {10, {1.0f, 1.0f, 1.0f}},
      {20, {0.94f, 0.81f, 0.56f}},
  };
  return TABLE;
}

const TalloGlobals::ColorTable& TalloGlobals::TalloColorsGlow() {
  // Holds the same keys as the cube table, so an index with a body colour also has a glow; keep
  // the two in step when adding one.
  static const ColorTable TABLE = {
      {1, {0.8396226f, 0.2415895f, 0.278773f}},
      {2, {1.0f, 0.7513546f, 0.2122642f}},
      {3, {0.9674816f, 1.0f, 0.1839623f}},
      {4, {0.5562701f, 0.9433962f, 0.3782485f}},
      {5, {0.1839623f, 0.8944778f, 1.0f}},
      {6, {0.5910612f, 0.2783019f, 1.0f}},
      {7, {0.8382946f, 0.495283f, 1.0f}},
      {8, {1.0f, 0.2971698f, 0.9119223f}},
      {9, {0.5f, 0.5f, 0.5f}},
      {10, {1.0f, 0.0f, 0.0f}},
      {20, {0.9f, 0.87f, 0.74f}},
  };
  return TABLE;
}

// Keyed by nine-row - 1: row 1 is the top row of Nine's square, the lightest shade.
const TalloGlobals::ColorTable& TalloGlobals::TalloNineColors() {
  static const ColorTable TABLE = {
      {0, {0.6870773f, 0.7239717f, 0.754717f}},
      {1, {0.5754272f, 0.6077976f, 0.6320754f}},
      {2, {0.4637772f, 0.4942151f, 0.509434f}},
  };
  return TABLE;
}

const TalloGlobals::ColorTable& TalloGlobals::TalloNineColorsGlow() {
  // Needs the same keys 0 to 2 as the unlit shades, since both are searched with nine-row - 1.
  static const ColorTable TABLE = {
      {0, {0.8962264f, 0.8962264f, 0.8962264f}},
      {1, {0.6855198f, 0.7196702f, 0.745283f}},
      {2, {0.5873531f, 0.6171679f, 0.6320754f}},
  };
  return TABLE;
}

const TalloGlobals::ColorTable& TalloGlobals::TalloLimbColors() {
  // The entries for 14, 17, 18 and 19 repeat those of 4, 7, 8 and 9 as separate values, so
  // changing one of a pair leaves the other as it was.
  static const ColorTable TABLE = {
      {1, {0.50980395f, 0.05882353f, 0.05882353f}},
      {2, {0.54901963f, 0.25882354f, 0.42352942f}},
      {3, {0.7058824f, 0.25882354f, 0.3137255f}},
      {4, {0.11764706f, 0.33333334f, 0.11764706f}},
      {5, {0.15686275f, 0.23529412f, 0.42352942f}},
      {6, {0.64705884f, 0.17254902f, 0.33333334f}},
      {7, {0.40784314f, 0.0f, 0.5882353f}},
      {8, {0.37254903f, 0.15686275f, 0.23529412f}},
      {9, {0.3137255f, 0.37254903f, 0.47058824f}},
      {10, {0.47058824f, 0.078431375f, 0.078431375f}},
      {11, {0.09803922f, 0.6784314f, 0.28627452f}},
      {12, {0.47f, 0.07f, 0.29f}},
      {13, {0.44f, 0.28f, 0.41f}},
      {14, {0.11764706f, 0.33333334f, 0.11764706f}},
      {15, {0.14117648f, 0.18431373f, 0.3254902f}},
      {16, {0.23f, 0.18f, 0.36f}},
      {17, {0.40784314f, 0.0f, 0.5882353f}},
      {18, {0.37254903f, 0.15686275f, 0.23529412f}},
      {19, {0.3137255f, 0.37254903f, 0.47058824f}},
      {20, {0.92f, 0.45f, 0.07f}},
  };
  return TABLE;
}

}  // namespace Quillon::Tallo
