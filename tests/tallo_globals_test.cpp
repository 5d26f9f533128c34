/*
 * Checks the colour lookups by talloId, and the text and number of two tags. One table drives most
 * of it: a row holds a deferred call, the colour it must return and the exact error lines it must
 * log, because a failed lookup reports the problem and still returns a usable colour. The
 * remaining tests compare limb colours with one another and pin the tag values.
 */
#include "character/tallo_globals.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"

namespace {

using engine::Color;
using Quillon::Tallo::TalloGlobals;

// Expected when the talloId itself has no colour.
constexpr Color BLACK{0, 0, 0, 1};
// Expected when the talloId is 9 but the second argument is outside 1 to 3.
constexpr Color GREY{0.5f, 0.5f, 0.5f, 1};

struct Case {
  const char* call;
  // Held as a function so that the lookup runs inside the loop, while the log capture is active. A
  // colour computed while the table is built would log before any capture exists.
  std::function<Color()> lookup;
  Color expected;
  std::vector<std::string> errors;  // the exact lines, in order
};

TEST(TalloGlobals, LookupsReturnTableColoursOrLogAndFallBack) {
  const std::string MISSING =
      "[Globals.GetColor] The color for the talloId does not exist, index =";
  const std::string ZERO = "[Globals] GetColor: talloId is 0, it should be 1-10. talloId=0";
  // The second argument matters for talloId 9 alone: 5 gives the same colour for 3 and -40. For 9
  // the log shows the argument less one, so 0 is reported as ninerow=-1 and 4 as ninerow=3. A
  // talloId of 0 logs two lines, first the range message and then the missing colour.
  const Case cases[] = {
      {"GetColor(7, 0)",
       [] { return TalloGlobals::GetColor(7, 0); },
       {0.68257f, 0.40948f, 0.81132f},
       {}},
      {"GetColorGlow(7, 0)",
       [] { return TalloGlobals::GetColorGlow(7, 0); },
       {0.8382946f, 0.495283f, 1},
       {}},
      {"GetColor(5, 3) ignores the nine-row",
       [] { return TalloGlobals::GetColor(5, 3); },
       {0.10453f, 0.69867f, 0.82745f},
       {}},
      {"GetColor(5, -40)",
       [] { return TalloGlobals::GetColor(5, -40); },
       {0.10453f, 0.69867f, 0.82745f},
       {}},
      {"GetColor(9, 2)",
       [] { return TalloGlobals::GetColor(9, 2); },
       {0.5754272f, 0.6077976f, 0.6320754f},
       {}},
      {"GetColor(9, 3)",
       [] { return TalloGlobals::GetColor(9, 3); },
       {0.4637772f, 0.4942151f, 0.509434f},
       {}},
      {"GetColorGlow(9, 3)",
       [] { return TalloGlobals::GetColorGlow(9, 3); },
       {0.5873531f, 0.6171679f, 0.6320754f},
       {}},
      {"GetColorGlow(9, 1)",
       [] { return TalloGlobals::GetColorGlow(9, 1); },
       {0.8962264f, 0.8962264f, 0.8962264f},
       {}},
      {"GetColor(9, 0)",
       [] { return TalloGlobals::GetColor(9, 0); },
       GREY,
       {"[Globals.GetColor] The color for the talloId does not exist, TalloId =9, ninerow=-1"}},
      {"GetColor(9, 4)",
       [] { return TalloGlobals::GetColor(9, 4); },
       GREY,
       {"[Globals.GetColor] The color for the talloId does not exist, TalloId =9, ninerow=3"}},
      {"GetColorGlow(9, 4)",
       [] { return TalloGlobals::GetColorGlow(9, 4); },
       GREY,
       {"[Globals.GetColorGlow] The color for the talloId does not exist, TalloId =9, ninerow=3"}},
      {"GetColor(10, 1)", [] { return TalloGlobals::GetColor(10, 1); }, {1, 1, 1}, {}},
      {"GetColorGlow(10, 1)", [] { return TalloGlobals::GetColorGlow(10, 1); }, {1, 0, 0}, {}},
      {"GetColor(20, 1)", [] { return TalloGlobals::GetColor(20, 1); }, {0.94f, 0.81f, 0.56f}, {}},
      {"GetColor(15, 1)", [] { return TalloGlobals::GetColor(15, 1); }, BLACK, {MISSING + "15"}},
      {"GetColorGlow(21, 1)",
       [] { return TalloGlobals::GetColorGlow(21, 1); },
       BLACK,
       {MISSING + "21"}},
      {"GetColor(-3, 1)", [] { return TalloGlobals::GetColor(-3, 1); }, BLACK, {MISSING + "-3"}},
      {"GetColor(0, 1)", [] { return TalloGlobals::GetColor(0, 1); }, BLACK, {ZERO, MISSING + "0"}},
      {"GetColorGlow(0, 1)",
       [] { return TalloGlobals::GetColorGlow(0, 1); },
       BLACK,
       {ZERO, MISSING + "0"}},
      {"GetColorLimb(1)",
       [] { return TalloGlobals::GetColorLimb(1); },
       {0.50980395f, 0.05882353f, 0.05882353f},
       {}},
      {"GetColorLimb(20)",
       [] { return TalloGlobals::GetColorLimb(20); },
       {0.92f, 0.45f, 0.07f},
       {}},
      {"GetColorLimb(21)",
       [] { return TalloGlobals::GetColorLimb(21); },
       BLACK,
       {"[Globals.GetColorLimb] The color for the talloId does not exist, talloId =21"}},
      {"GetColorLimb(0)",
       [] { return TalloGlobals::GetColorLimb(0); },
       BLACK,
       {"[Globals] GetColorLimb: talloId is 0, it should be 1-10. talloId=0",
        "[Globals.GetColorLimb] The color for the talloId does not exist, talloId =0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // A new capture per row keeps the lines of earlier rows out of the count.
    engine::ScopedLogCapture log;
    EXPECT_EQ(c.lookup(), c.expected);
    // Stops here on a different count, since the loop below uses one index for both lists.
    ASSERT_EQ(log->Lines().size(), c.errors.size());
    for (size_t i = 0; i < c.errors.size(); ++i) {
      EXPECT_EQ(log->Lines()[i].level, engine::LogLevel::Error);
      EXPECT_EQ(log->Lines()[i].text, c.errors[i]);
    }
  }
}

TEST(TalloGlobals, RepeatedLimbColoursMatchTheirUnits) {
  // Compares 14, 17, 18 and 19 with 4, 7, 8 and 9.
  for (int units : {4, 7, 8, 9}) {
    EXPECT_EQ(TalloGlobals::GetColorLimb(units + 10), TalloGlobals::GetColorLimb(units)) << units;
  }
  // Shows that the repetition is no general rule: 15 has a limb colour of its own.
  EXPECT_NE(TalloGlobals::GetColorLimb(15), TalloGlobals::GetColorLimb(5));
}

TEST(TalloGlobals, TagNamesAreTheSceneTagNames) {
  EXPECT_EQ(Quillon::Tallo::TagName(Quillon::Tallo::Tags::BLOCK_BODY_PROP), "BLOCK_BODY_PROP");
  // Pins the number as well as the name, so reordering the tags in a way that moves GROUND fails
  // here.
  EXPECT_EQ(static_cast<int>(Quillon::Tallo::Tags::GROUND), 6);
}

}  // namespace
