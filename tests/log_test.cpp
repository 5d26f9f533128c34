#include "engine/log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(Log, CaptureSinkSeesOneLinePerMessage) {
  engine::ScopedLogCapture capture;
  engine::Log::Info("first");
  engine::Log::Error("second\nline");
  ASSERT_EQ(capture->Lines().size(), 2u);
  EXPECT_EQ(capture->Lines()[1].text, "second line");
  EXPECT_EQ(capture->CountLevel(engine::LogLevel::Error), 1u);
}

// A sink with a limit keeps the newest lines and counts the ones it let go.
TEST(Log, ALimitedCaptureKeepsTheNewestLines) {
  auto sink = std::make_shared<engine::CaptureLogSink>(100);
  engine::Log::AddSink(sink);
  for (int i = 0; i < 1000; ++i) engine::Log::Info("line " + std::to_string(i));
  engine::Log::RemoveSink(sink);
  EXPECT_LE(sink->Lines().size(), 100u);
  EXPECT_EQ(sink->Lines().back().text, "line 999");
  EXPECT_EQ(sink->Dropped() + sink->Lines().size(), 1000u);
}

}  // namespace
