// Faults the monkey (tools/monkey) found, each played again through the whole game.
#include <gtest/gtest.h>

#include "reliability_support.h"

namespace {

using reliability::FreshDir;
using reliability::RunGame;

// The row's digit keys make the Tallo in view count; a digit above its number is a
// child's stray key, not a fault, and says nothing.
TEST(ReliabilityMonkey, RowDigitsAboveTheTallosNumberSayNothing) {
  const auto dir = FreshDir("row_digits");
  const auto run =
      RunGame(dir, "frames 5\nkey 9\nkey 1\nframes 5\nkey Right\nframes 30\nkey 3\nframes 5\n",
              "--scene Row");
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Lines("error").empty()) << run.output;
  // Tallo 1 counts its 1; Tallo 2 refuses 3 without a word.
  EXPECT_NE(run.output.find("PlayCountingVO=1"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("PlayCountingVO=3"), std::string::npos) << run.output;
}

}  // namespace
