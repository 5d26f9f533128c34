// The game window's first size on small screens, and fullscreen without a window manager.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/log.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/window_options.h"

namespace {

TEST(WindowSizeTest, TheFirstSizeFitsTheRoomKeepingItsShape) {
  struct Case {
    glm::ivec2 wanted, room, fitted;
  };
  const Case cases[] = {
      {{1280, 720}, {1920, 1024}, {1280, 720}},  // fits: unchanged
      {{1280, 720}, {1008, 712}, {1008, 567}},   // a 1024 x 768 screen less a frame
      {{1280, 720}, {1280, 600}, {1066, 600}},   // too low
      {{800, 1280}, {1900, 1000}, {625, 1000}},  // portrait
      {{1280, 720}, {0, 0}, {1, 1}},             // no room at all still opens
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::FitWindowSize(c.wanted, c.room), c.fitted)
        << c.wanted.x << "x" << c.wanted.y << " in " << c.room.x << "x" << c.room.y;
  }
}

// A window asked larger than the screen opens inside its usable area, in the same shape.
TEST(WindowSizeTest, AWindowLargerThanTheScreenOpensInsideIt) {
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
  engine::ScopedLogCapture log;
  platform::WindowOptions options;
  options.size = {4000, 2250};
  options.vsync = false;
  platform::SdlWindow window(options);
  if (!window.IsOpen()) GTEST_SKIP() << "SDL cannot open a window here";
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  const glm::ivec2 size = window.WindowSize();
  EXPECT_LE(size.x, usable.w);
  EXPECT_LE(size.y, usable.h);
  EXPECT_NEAR(static_cast<float>(size.x) / static_cast<float>(size.y), 16.0f / 9.0f, 0.01f);
  int x = -1, y = -1;
  SDL_GetWindowPosition(window.Handle(), &x, &y);
  EXPECT_GE(x, usable.x);
  EXPECT_GE(y, usable.y);
  EXPECT_EQ(log->Count("does not fit the screen"), 1u);
}

// Without a window manager (the tests' Xvfb has none, as a kiosk) fullscreen sizes the
// window itself to the display, and leaving it gives the old size and place back: the
// drawing size follows the real window both ways, every time.
TEST(WindowSizeTest, FullscreenWithoutAWindowManagerFollowsTheRealWindowBothWays) {
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
  engine::ScopedLogCapture log;
  platform::WindowOptions options;
  options.size = {640, 360};
  options.vsync = false;
  platform::SdlWindow window(options);
  if (!window.IsOpen()) GTEST_SKIP() << "SDL cannot open a window here";
  if (window.HasWindowManager()) GTEST_SKIP() << "a window manager runs here";
  SDL_Rect display;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
  std::vector<engine::InputEvent> events;
  const auto settle = [&] {
    for (int i = 0; i < 20; ++i) {
      window.PollEvents(events);
      SDL_Delay(5);
    }
  };
  settle();
  const glm::ivec2 windowed = window.DrawableSize();
  EXPECT_EQ(windowed, glm::ivec2(640, 360));
  for (int round = 0; round < 2; ++round) {
    events.clear();
    window.SetFullscreen(true);
    settle();
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_EQ(window.DrawableSize(), glm::ivec2(display.w, display.h)) << "round " << round;
    int x = -1, y = -1;
    SDL_GetWindowPosition(window.Handle(), &x, &y);
    EXPECT_EQ(glm::ivec2(x, y), glm::ivec2(display.x, display.y));
    bool resized = false;
    for (const auto& e : events) {
      resized |= e.type == engine::InputEventType::WindowResized &&
                 e.size == glm::ivec2(display.w, display.h);
    }
    EXPECT_TRUE(resized) << "the game is told the new size";
    window.SetFullscreen(false);
    settle();
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_EQ(window.DrawableSize(), windowed) << "round " << round;
  }
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

}  // namespace
