// Text from outside reaches log lines and JSON only as well-formed UTF-8.
#include "engine/text/utf8.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/event_recorder.h"
#include "engine/log.h"

namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8, IllFormedSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xED\x95\x9C \xF0\x9F\x98\x80", "caf\xC3\xA9 \xED\x95\x9C \xF0\x9F\x98\x80"},
      {"\xFF\xFE", R + R},                  // bytes that never occur
      {"a\x80z", "a" + R + "z"},            // lone continuation byte
      {"a\xC3", "a" + R},                   // cut short at the end
      {"\xE2\x82z", R + "z"},               // cut short: one replacement
      {"\xC0\x80", R + R},                  // overlong NUL
      {"\xE0\x80\xAF", R + R + R},          // overlong
      {"\xED\xA0\x80", R + R + R},          // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
      {"\xF5\x80", R + R},                  // lead byte out of range
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    const std::string out = engine::ToValidUtf8(c.in);
    EXPECT_EQ(out, c.out) << nlohmann::json(c.in).dump(-1, ' ', true,
                                                       nlohmann::json::error_handler_t::replace);
    EXPECT_TRUE(engine::IsValidUtf8(out));
    EXPECT_EQ(engine::IsValidUtf8(c.in), c.in == c.out);
  }
}

TEST(Utf8, LogLinesAndRecordedEntriesAreAlwaysValid) {
  engine::ScopedLogCapture capture;
  engine::Log::Error("[Settings] Load: bad \xFF\xC3 key\x1B[2J\rend");
  ASSERT_EQ(capture->Lines().size(), 1u);
  EXPECT_EQ(capture->Lines()[0].text, "[Settings] Load: bad " + R + R + " key" + R + "[2J end");

  engine::EventRecorder::Clear();
  engine::EventRecorder::Record("names", {{"name", "Tallo \xFF"}, {"\xFE", {"ok", "\xC3"}}});
  std::string text;
  EXPECT_NO_THROW(text = engine::EventRecorder::All().dump());
  EXPECT_NE(text.find("Tallo " + R), std::string::npos) << text;
  engine::EventRecorder::Clear();
}

}  // namespace
