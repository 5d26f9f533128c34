// Script lines: each argument is read once into its type and range, or the line is an
// error that names the line and the argument.
#include "engine/app/script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds script text to engine::ParseScript and compares the commands and error strings it hands
// back; no script is run. The first test parses one good script of ten lines and reads the results
// by index, so its expectations depend on the order of those lines. The second parses each bad
// line by itself, so it must give one error and no command.
TEST(ScriptParse, ArgumentsBecomeTheirTypes) {
  const auto parsed = engine::ParseScript(
      "frames 0\nframes 216000\nwait 0.25\nwait 3600\ntap-screen 12.5 -3\nswipe -300 0\n"
      "key right\nkey f11\nkey W\nkey PAGEup\n",
      "t.txt");
  // The streamed part is evaluated only on failure, so front() is not called on an empty vector.
  ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front();
  const auto& c = parsed.commands;
  ASSERT_EQ(c.size(), 10u);
  EXPECT_EQ(c[0].frames, 0);
  // The upper limits agree at 60 frames a second: 216000 / 60 = 3600 seconds. The bad cases 216001
  // and 3600.5 lie just past them.
  EXPECT_EQ(c[1].frames, 216000);
  EXPECT_DOUBLE_EQ(c[2].seconds, 0.25);
  EXPECT_DOUBLE_EQ(c[3].seconds, 3600.0);
  EXPECT_EQ(c[4].pixels, glm::vec2(12.5f, -3.0f));
  EXPECT_EQ(c[5].pixels, glm::vec2(-300.0f, 0.0f));
  // Key names match in any case and come back in one spelling: "PAGEup" becomes "PageUp".
  EXPECT_EQ(c[6].args[0], "Right");
  EXPECT_EQ(c[7].args[0], "F11");
  EXPECT_EQ(c[8].args[0], "W");
  EXPECT_EQ(c[9].args[0], "PageUp");
  EXPECT_EQ(c[9].line, 10);
}

TEST(ScriptParse, BadArgumentsAreErrorsNamingLineAndArgument) {
  struct Case {
    const char* line;
    // Matched as a substring, so a case may give just the telling part.
    const char* error;
  };
  const Case cases[] = {
      {"frames nan", "t.txt:1: frames: argument 1 'nan' is not a whole number of frames"},
      {"frames 99999999999", "argument 1 '99999999999'"},
      {"frames 2.9", "argument 1 '2.9'"},
      {"frames 1e3", "argument 1 '1e3'"},
      {"frames -1", "argument 1 '-1'"},
      {"frames 216001", "argument 1 '216001'"},
      {"frames +5", "argument 1 '+5'"},
      {"wait nan", "t.txt:1: wait: argument 1 'nan' is not a number of seconds"},
      {"wait inf", "argument 1 'inf'"},
      {"wait -0.5", "argument 1 '-0.5'"},
      {"wait 1e300", "argument 1 '1e300'"},
      {"wait 1e2", "argument 1 '1e2'"},
      {"wait 3600.5", "argument 1 '3600.5'"},
      {"wait 0x10", "argument 1 '0x10'"},
      {"tap-screen 1e39 5", "tap-screen: argument 1 '1e39' is not a number of pixels"},
      {"tap-screen 1e-50 5", "tap-screen: argument 1 '1e-50'"},
      {"tap-screen 5 nan", "tap-screen: argument 2 'nan'"},
      {"tap-screen 5 100000.5", "tap-screen: argument 2 '100000.5'"},
      {"swipe nan 0", "swipe: argument 1 'nan'"},
      {"swipe 0 -inf", "swipe: argument 2 '-inf'"},
      {"key nosuchkey", "key: argument 1 'nosuchkey' is not a key name"},
      {"key Left Shift", "'key' has the wrong number of arguments"},
  };
  for (const Case& c : cases) {
    const auto parsed = engine::ParseScript(c.line, "t.txt");
    EXPECT_TRUE(parsed.commands.empty()) << c.line;
    ASSERT_EQ(parsed.errors.size(), 1u) << c.line;
    EXPECT_NE(parsed.errors[0].find(c.error), std::string::npos)
        << c.line << " gave: " << parsed.errors[0];
  }
}

}  // namespace
