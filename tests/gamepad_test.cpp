// A gamepad plays the whole game: SDL's virtual gamepad, its events read from SDL's queue
// and turned into the game's keys by the platform's translator, as a window's events are,
// then fed to the input system.
#include <SDL.h>

#include <algorithm>
#include <memory>

#include "engine/ui/selectable.h"
#include "frontend/keyboard_focus.h"
#include "frontend/parent_gate.h"
#include "frontend/video_trailer.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_input_gamepad.h"
#include "tests/game_test_support.h"

namespace {

using engine::InputEvent;
using engine::InputEventType;

// One virtual gamepad, plugged in and out on demand.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }
  ~VirtualPad() {
    Unplug();
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  bool Started() const { return started; }

  // A gamepad SDL knows the layout of; or, `plain`, a joystick with two buttons, two axes
  // and a hat, as many switch adapters are.
  bool Plug(bool plain = false) {
    device = plain
                 ? SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 1)
                 : SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                             SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    joystick = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
    return joystick != nullptr;
  }
  void Unplug() {
    if (!joystick) return;
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    joystick = nullptr;
  }
  void Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
  }
  void Axis(int axis, float share) {
    SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(share * 32767.0f));
  }
  void PlainButton(int button, bool down) {
    SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
  }
  void Hat(Uint8 value) { SDL_JoystickSetVirtualHat(joystick, 0, value); }

 private:
  bool started = false;
  int device = -1;
  SDL_Joystick* joystick = nullptr;
};

// What SDL has queued, through the translator.
std::vector<InputEvent> Drain(platform::InputTranslator& translator) {
  std::vector<InputEvent> out;
  SDL_Event event;
  while (SDL_PollEvent(&event)) translator.Translate(event, {1280, 720}, {1280, 720}, out);
  return out;
}

std::string Keys(const std::vector<InputEvent>& events) {
  std::string out;
  for (const InputEvent& e : events) {
    if (e.type == InputEventType::KeyDown) out += "+" + e.key + " ";
    if (e.type == InputEventType::KeyUp) out += "-" + e.key + " ";
  }
  return out;
}

TEST(GamepadKeys, ButtonsAndTheLeftStickComeAsTheGamesKeys) {
  VirtualPad pad;
  ASSERT_TRUE(pad.Started()) << SDL_GetError();
  engine::ScopedLogCapture log;
  auto translator = std::make_unique<platform::InputTranslator>();
  ASSERT_TRUE(pad.Plug()) << SDL_GetError();
  Drain(*translator);
  EXPECT_TRUE(log->Contains("[Gamepad] connected: "));

  const struct {
    SDL_GameControllerButton button;
    const char* keys;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "+Left -Left "},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "+Right -Right "},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, "+Up -Up "},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "+Down -Down "},
      {SDL_CONTROLLER_BUTTON_A, "+Space -Space "},
      {SDL_CONTROLLER_BUTTON_B, "+Escape -Escape "},
      {SDL_CONTROLLER_BUTTON_BACK, "+Escape -Escape "},
      {SDL_CONTROLLER_BUTTON_START, "+Start -Start "},
      {SDL_CONTROLLER_BUTTON_X, ""},
      {SDL_CONTROLLER_BUTTON_Y, ""},
      {SDL_CONTROLLER_BUTTON_GUIDE, ""},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ""},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, ""},
  };
  for (const auto& c : buttons) {
    pad.Button(c.button, true);
    std::string keys = Keys(Drain(*translator));
    pad.Button(c.button, false);
    keys += Keys(Drain(*translator));
    EXPECT_EQ(keys, c.keys) << SDL_GameControllerGetStringForButton(c.button);
  }
  // No button of any pad stands for a digit: the gate's code needs keys or its keypad.
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    const std::string key = platform::GamepadTranslator::KeyForButton(b);
    EXPECT_FALSE(key.size() == 1 && key[0] >= '0' && key[0] <= '9') << b;
  }

  // The stick presses past half its travel and lets go under a third of it; the right
  // stick moves nothing.
  const struct {
    SDL_GameControllerAxis axis;
    float share;
    const char* keys;
  } stick[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 0.45f, ""},
      {SDL_CONTROLLER_AXIS_LEFTX, 0.6f, "+Right "},
      {SDL_CONTROLLER_AXIS_LEFTX, 0.35f, ""},
      {SDL_CONTROLLER_AXIS_LEFTX, 0.2f, "-Right "},
      {SDL_CONTROLLER_AXIS_LEFTX, -1.0f, "+Left "},
      {SDL_CONTROLLER_AXIS_LEFTX, 1.0f, "-Left +Right "},
      {SDL_CONTROLLER_AXIS_LEFTX, 0.0f, "-Right "},
      {SDL_CONTROLLER_AXIS_LEFTY, -0.8f, "+Up "},
      {SDL_CONTROLLER_AXIS_LEFTY, 0.0f, "-Up "},
      {SDL_CONTROLLER_AXIS_LEFTY, 0.8f, "+Down "},
      {SDL_CONTROLLER_AXIS_LEFTY, 0.0f, "-Down "},
      {SDL_CONTROLLER_AXIS_RIGHTX, 1.0f, ""},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f, ""},
  };
  for (const auto& c : stick) {
    pad.Axis(c.axis, c.share);
    EXPECT_EQ(Keys(Drain(*translator)), c.keys)
        << SDL_GameControllerGetStringForAxis(c.axis) << " " << c.share;
  }
  pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 0.0f);
  pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
  Drain(*translator);

  // The d-pad and the stick held together are one press of the key.
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
  EXPECT_EQ(Keys(Drain(*translator)), "+Left ");
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_EQ(Keys(Drain(*translator)), "");

  // Pulled out while the stick is held: the key is let go; plugged in again, it plays.
  pad.Unplug();
  EXPECT_EQ(Keys(Drain(*translator)), "-Left ");
  EXPECT_TRUE(log->Contains("[Gamepad] disconnected: "));
  ASSERT_TRUE(pad.Plug());
  Drain(*translator);
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Keys(Drain(*translator)), "+Space ");
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  Drain(*translator);
  translator.reset();  // closes its pads before SDL's subsystem goes
}

// A joystick SDL has no gamepad layout for: the first button is A, the second B, the hat
// the d-pad and the first two axes the stick.
TEST(GamepadKeys, AJoystickWithoutALayoutPlaysWithItsButtonsHatAndStick) {
  VirtualPad pad;
  ASSERT_TRUE(pad.Started()) << SDL_GetError();
  engine::ScopedLogCapture log;
  auto translator = std::make_unique<platform::InputTranslator>();
  ASSERT_TRUE(pad.Plug(true)) << SDL_GetError();
  Drain(*translator);
  EXPECT_TRUE(log->Contains("(no gamepad layout known: its first button is A, its second B)"));

  std::string keys;
  auto step = [&](auto change) {
    change();
    keys += Keys(Drain(*translator));
  };
  step([&] { pad.PlainButton(0, true); });
  step([&] { pad.PlainButton(0, false); });
  step([&] { pad.PlainButton(1, true); });
  step([&] { pad.PlainButton(1, false); });
  EXPECT_EQ(keys, "+Space -Space +Escape -Escape ");
  keys.clear();
  step([&] { pad.Hat(SDL_HAT_RIGHTUP); });
  step([&] { pad.Hat(SDL_HAT_UP); });
  step([&] { pad.Hat(SDL_HAT_CENTERED); });
  EXPECT_EQ(keys, "+Right +Up -Right -Up ");
  keys.clear();
  step([&] { pad.Axis(0, -0.9f); });
  step([&] { pad.Axis(0, 0.0f); });
  step([&] { pad.Axis(1, 0.9f); });
  EXPECT_EQ(keys, "+Left -Left +Down ");
  keys.clear();
  step([&] { pad.Unplug(); });
  EXPECT_EQ(keys, "-Down ");
  translator.reset();
}

// The game scenes with the gamepad as the only input.
class GamepadPlay : public game_test::GameScene {
 protected:
  void SetUp() override {
    GameScene::SetUp();
    ASSERT_TRUE(pad.Started()) << SDL_GetError();
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    Frame();
  }
  void TearDown() override {
    translator.reset();
    GameScene::TearDown();
  }

  // One frame, with what the pad did since the last one.
  void Frame() {
    input.Feed(Drain(*translator));
    world.Step(STEP);
  }
  void RunFrames(float seconds) {
    for (float t = 0.0f; t < seconds; t += STEP) Frame();
  }
  template <class Condition>
  bool RunFramesUntil(Condition condition, float limit) {
    for (float t = 0.0f; t < limit && !condition(); t += STEP) Frame();
    return condition();
  }
  bool RunUntilScene(const std::string& name, float limit) {
    return RunFramesUntil([&] { return scenes.ActiveSceneName() == name; }, limit);
  }

  void Press(SDL_GameControllerButton button) {
    pad.Button(button, true);
    Frame();
    pad.Button(button, false);
    Frame();
  }

  // Moves the focus ring with the d-pad until it is on a control whose path starts and
  // ends so.
  bool FocusOn(const std::string& start, const std::string& end) {
    for (int i = 0; i < 80; ++i) {
      auto* focus = world.FindObjectOfType<KeyboardFocus>();
      const engine::Selectable* s = focus ? focus->Focused() : nullptr;
      const std::string path = s ? s->GetTransform().Path() : "";
      if (s && path.starts_with(start) && path.ends_with(end)) return true;
      Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    }
    return false;
  }

  ParentGate* Gate() const {
    for (ParentGate* gate : world.FindObjectsOfType<ParentGate>()) {
      if (gate->GetGameObject().ActiveInHierarchy() && !gate->GetGameObject().IsPendingDestroy())
        return gate;
    }
    return nullptr;
  }

  VirtualPad pad;
  std::unique_ptr<platform::InputTranslator> translator =
      std::make_unique<platform::InputTranslator>();
};

TEST_F(GamepadPlay, StartPlaysAndACountsAWholeTurn) {
  settings.SetInt("SEEN_TUTORIAL", 1);
  settings.SetInt("KEY_TALLO_NUMBER", 3);
  ASSERT_TRUE(scenes.LoadSceneNow("Title"));
  RunFrames(1.5f);
  Press(SDL_CONTROLLER_BUTTON_START);
  ASSERT_TRUE(RunUntilScene("Game", 8.0f));
  manager = world.FindObjectOfType<Fennick::ManagerGame>();
  builder = world.FindObjectOfType<Fennick::TalloBuilder>();
  items = world.FindObjectOfType<Fennick::ItemManager>();
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(RunFramesUntil([&] { return Tallo(3) && Tallo(3)->IsInteractive(); }, 8.0f));

  Press(SDL_CONTROLLER_BUTTON_A);  // taps the Tallo
  ASSERT_TRUE(RunFramesUntil(
      [&] {
        const auto& figures = Group(3)->Items();
        return std::all_of(figures.begin(), figures.end(),
                           [](const auto& item) { return item->IsInteractive(); });
      },
      8.0f));
  for (int k = 1; k <= 3; ++k) {
    Press(SDL_CONTROLLER_BUTTON_A);
    RunFrames(0.3f);
    EXPECT_EQ(Tallo(3)->LitCubes(), k);
  }
  ASSERT_TRUE(RunFramesUntil([&] { return !AnalyticsEvents("tl_complete").empty(); }, 10.0f));
  EXPECT_EQ(AnalyticsEvents("tl_complete")[0]["parameters"], nlohmann::json({{"tl", 3}}));
  // In English the reward video follows; A closes it and the camera glides on.
  ASSERT_TRUE(RunFramesUntil([&] { return Video() && Video()->IsShowing(); }, 10.0f));
  Press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(RunFramesUntil([&] { return Tallo(4)->IsInteractive(); }, 10.0f));
  EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER", 0), 4);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

TEST_F(GamepadPlay, IntoTheTrailerAndBackThroughTheGateByItsKeypad) {
  const std::string keypad = "Canvas/Parent Gate/Panel/Keypad/Key ";
  ASSERT_TRUE(scenes.LoadSceneNow("Title"));
  RunFrames(1.5f);
  Press(SDL_CONTROLLER_BUTTON_B);  // nothing to close: the title stays
  ASSERT_TRUE(FocusOn("Canvas/Grown-ups", ""));
  Press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_NE(Gate(), nullptr);
  Press(SDL_CONTROLLER_BUTTON_B);  // closes the gate, as Escape does
  RunFrames(0.5f);
  EXPECT_EQ(Gate(), nullptr);

  ASSERT_TRUE(FocusOn("Canvas/Grown-ups", ""));
  Press(SDL_CONTROLLER_BUTTON_A);
  ParentGate* gate = Gate();
  ASSERT_NE(gate, nullptr);
  // No other button types, passes or plays while the gate is open.
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    if (b == SDL_CONTROLLER_BUTTON_A || b == SDL_CONTROLLER_BUTTON_B ||
        b == SDL_CONTROLLER_BUTTON_BACK) {
      continue;
    }
    Press(static_cast<SDL_GameControllerButton>(b));
  }
  RunFrames(3.0f);
  EXPECT_EQ(Gate(), gate);
  EXPECT_EQ(gate->UserCode(), std::vector<int32_t>(gate->UserCode().size(), -1));
  EXPECT_EQ(scenes.ActiveSceneName(), "Title");

  for (int32_t digit : gate->CodeValues()) {
    ASSERT_TRUE(FocusOn(keypad + std::to_string(digit), ""));
    Press(SDL_CONTROLLER_BUTTON_A);
  }
  ASSERT_TRUE(RunUntilScene("Parents", 10.0f));
  RunFrames(1.0f);

  ASSERT_TRUE(FocusOn("Canvas/Parents/Section/About/", "/Trailer"));
  Press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_NE(world.FindObjectOfType<VideoTrailer>(), nullptr);
  RunFrames(1.0f);
  ASSERT_TRUE(FocusOn("Canvas/Trailer/", "/Close"));
  Press(SDL_CONTROLLER_BUTTON_A);
  RunFrames(1.0f);
  EXPECT_EQ(world.FindObjectOfType<VideoTrailer>(), nullptr);
  EXPECT_EQ(scenes.ActiveSceneName(), "Parents");
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

}  // namespace
