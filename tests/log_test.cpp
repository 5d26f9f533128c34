#include "engine/log.h"

#include <gtest/gtest.h>

namespace {

TEST(Log, CaptureSinkSeesOneLinePerMessage) {
  engine::ScopedLogCapture capture;
  engine::Log::Info("first");
  engine::Log::Error("second\nline");
  ASSERT_EQ(capture->Lines().size(), 2u);
  EXPECT_EQ(capture->Lines()[1].text, "second line");
  EXPECT_EQ(capture->CountLevel(engine::LogLevel::Error), 1u);
}

}  // namespace
