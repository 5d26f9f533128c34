// Window options from the command line and SDL events turned into engine events.
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "platform/sdl/window_options.h"

namespace {

using engine::InputEventType;

// Both spellings of the size are covered, the value as the next argument and after an equals sign,
// and so are a small and a capital x between the numbers. The "--scene Game" pair stands for
// arguments that belong to other code and must not disturb the result.
TEST(WindowOptionsTest, ReadsSizeAndFullscreenAndLeavesTheRest) {
  auto options = platform::ParseWindowOptions({"--scene", "Game", "--size", "800x600"});
  EXPECT_EQ(options.size, glm::ivec2(800, 600));
  EXPECT_FALSE(options.fullscreen);
  options = platform::ParseWindowOptions({"--fullscreen", "--size=1920X1080"});
  EXPECT_EQ(options.size, glm::ivec2(1920, 1080));
  EXPECT_TRUE(options.fullscreen);

  // A rejected size leaves the default 1280x720 in place as a pair, so "800x" does not give a
  // width of 800. A zero side, a negative side and a third number are refused as well.
  for (const char* bad : {"800", "800x", "x600", "0x600", "800x600x2", "-1x5", "big"}) {
    // A new capture for each value makes the count of 1 below belong to that value alone.
    engine::ScopedLogCapture log;
    options = platform::ParseWindowOptions({"--size", bad});
    EXPECT_EQ(options.size, glm::ivec2(1280, 720)) << bad;
    EXPECT_EQ(log->Count("--size"), 1u) << bad;
  }
  engine::ScopedLogCapture log;
  platform::ParseWindowOptions({"--size"});
  EXPECT_EQ(log->Count("--size needs a value"), 1u);
}

// Letters come out as capitals, and the keypad shares names with the main keys: SDLK_KP_7 and
// SDLK_7 can't be told apart by name afterwards.
TEST(SdlInputTest, KeyNames) {
  const std::pair<SDL_Keycode, const char*> cases[] = {
      {SDLK_LEFT, "Left"},
      {SDLK_RIGHT, "Right"},
      {SDLK_w, "W"},
      {SDLK_c, "C"},
      {SDLK_SPACE, "Space"},
      {SDLK_ESCAPE, "Escape"},
      {SDLK_F11, "F11"},
      {SDLK_3, "3"},
      {SDLK_KP_7, "7"},
      {SDLK_RETURN, "Return"},
      {SDLK_KP_ENTER, "Return"},
  };
  for (const auto& [key, name] : cases) EXPECT_EQ(platform::KeyName(key), name);
}

TEST(SdlInputTest, MouseAndTouchBecomePointersInDrawablePixelsFromTheBottomLeft) {
  platform::InputTranslator input;
  std::vector<engine::InputEvent> out;
  const glm::ivec2 window(640, 480);
  const glm::ivec2 drawable(1280, 960);  // a high-DPI screen

  // The event is zeroed first, so fields the test doesn't set have known values.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.which = 0;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 20;
  input.Translate(e, window, drawable, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, InputEventType::PointerDown);
  EXPECT_EQ(out[0].pointerId, 0);
  EXPECT_EQ(out[0].button, 1);
  // The drawable is twice the window, so (10, 20) becomes (20, 40) from the top left, and flipping
  // y gives 960 - 40 = 920.
  EXPECT_EQ(out[0].position, glm::vec2(20, 920));

  // The mouse events SDL makes up for touches are dropped: the finger counts once.
  e.button.which = SDL_TOUCH_MOUSEID;
  input.Translate(e, window, drawable, out);
  EXPECT_EQ(out.size(), 1u);

  // SDL gives finger positions as fractions of the window from the top left: 0.25 * 1280 = 320
  // across, and 960 - 0.25 * 960 = 720 up.
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 77;
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.25f;
  input.Translate(finger, window, drawable, out);
  finger.tfinger.fingerId = 78;
  input.Translate(finger, window, drawable, out);
  finger.type = SDL_FINGERUP;
  finger.tfinger.fingerId = 77;
  input.Translate(finger, window, drawable, out);
  // Translate appends to out, so the count runs on: one mouse press, two finger presses and one
  // release.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1].type, InputEventType::PointerDown);
  EXPECT_EQ(out[1].pointerId, 1);
  EXPECT_EQ(out[1].position, glm::vec2(320, 720));
  EXPECT_EQ(out[2].pointerId, 2);
  EXPECT_EQ(out[3].type, InputEventType::PointerUp);
  // SDL's finger 77 got pointer 1 when it went down, as 0 is the mouse, and the release must carry
  // the same number.
  EXPECT_EQ(out[3].pointerId, 1);

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_RIGHT;
  key.key.repeat = 1;
  input.Translate(key, window, drawable, out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[4].type, InputEventType::KeyDown);
  EXPECT_EQ(out[4].key, "Right");
  EXPECT_TRUE(out[4].repeat);
}

}  // namespace
