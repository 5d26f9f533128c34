// The command line: every numeric option is a finite number of sane size, or an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.h"

namespace {

std::optional<engine::AppOptions> Parse(std::vector<std::string> args, std::string& error) {
  // Callers may reuse one string, so text from an earlier call must not be taken for this one's.
  error.clear();
  return engine::ParseAppOptions(args, error);
}

TEST(AppOptions, NumbersInRangeAreRead) {
  std::string error;
  // The seed is the largest unsigned 64-bit value, which a double cannot hold exactly, so it has
  // to be read as an integer.
  auto o =
      Parse({"--quit-after", "2.5", "--seed", "18446744073709551615", "--size", "800x600"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_DOUBLE_EQ(*o->quitAfter, 2.5);
  EXPECT_EQ(*o->seed, 18446744073709551615ull);
  EXPECT_EQ(o->windowSize, glm::ivec2(800, 600));
  // Zero is a valid time and seed, and 16384 by 1 a valid size.
  o = Parse({"--quit-after", "0", "--seed", "0", "--size", "16384x1"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_DOUBLE_EQ(*o->quitAfter, 0.0);
}

TEST(AppOptions, BadNumbersAreErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Each entry gives a piece the message must contain: the option's own wording or the rejected
  // value in quotes. 18446744073709551616 is one more than 64 bits can hold, and 0x600 is read as
  // a width of zero, not as a hex number.
  const Case cases[] = {
      {{"--quit-after", "nan"}, "--quit-after needs a number of seconds"},
      {{"--quit-after", "inf"}, "'inf'"},
      {{"--quit-after", "1e300"}, "'1e300'"},
      {{"--quit-after", "86401"}, "'86401'"},
      {{"--quit-after", "-1"}, "'-1'"},
      {{"--quit-after", "5s"}, "'5s'"},
      {{"--quit-after"}, "--quit-after needs a value"},
      {{"--seed", "-1"}, "--seed needs a whole number"},
      {{"--seed", "1.5"}, "'1.5'"},
      {{"--seed", "18446744073709551616"}, "'18446744073709551616'"},
      {{"--seed", "1e3"}, "'1e3'"},
      {{"--size", "0x600"}, "--size needs WIDTHxHEIGHT"},
      {{"--size", "800x"}, "'800x'"},
      {{"--size", "99999x600"}, "'99999x600'"},
      {{"--size", "1e3x600"}, "'1e3x600'"},
      {{"--size", "800x600x2"}, "'800x600x2'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, error)) << c.args[0];
    EXPECT_NE(error.find(c.error), std::string::npos) << c.args[0] << " gave: " << error;
  }
}

TEST(AppOptions, HelpListsTheKeyNamesAndTheAssetsOverride) {
  const std::string usage = engine::AppUsage();
  // This is a plain substring search, so the words may stand anywhere in the text.
  for (const char* word : {"Right", "Space", "Return", "F11", "PageDown", "TALLOS_ASSETS"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
}

}  // namespace
