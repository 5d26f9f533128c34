// UI from scene files: the registered components, and scene-bound calls of buttons.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/component_registry.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/render/screen.h"
#include "engine/scene_io.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_action.h"
#include "engine/world.h"

namespace {

// Receives the calls that a scene binds to a button and keeps the digits in the order they arrive.
class Keypad : public engine::Component {
 public:
  std::vector<int> pressed;
  void OnClickNumber(int digit) { pressed.push_back(digit); }
};
// These constants register the component and its method during static initialization, before any
// test runs. Their strings must match the "type" and "method" values in the scene text below.
const engine::RegisterComponent<Keypad> REGISTER{"TestKeypad"};
const engine::RegisterUiAction<Keypad> CLICK_NUMBER{"TestKeypad", "OnClickNumber",
                                                    &Keypad::OnClickNumber};

TEST(UiSceneTest, EveryUiComponentIsRegistered) {
  for (const char* name : {"Canvas", "RectTransform", "Image", "RawImage", "Text", "Button",
                           "Slider", "CanvasGroup", "EventTrigger", "BoxCollider"}) {
    EXPECT_TRUE(engine::ComponentRegistry::Has(name)) << name;
  }
}

// One button has three bound calls, and the middle one names the Canvas object, which has no
// Keypad. That entry must be reported without stopping the one after it, hence 7 and 9 but no 8.
TEST(UiSceneTest, ButtonCallsWhatTheSceneBindsAndReportsBadEntries) {
  const glm::ivec2 previous = engine::Screen::Size();
  engine::Screen::SetSize({800, 600});
  engine::World world;
  engine::InputSystem input(world);
  const auto scene = nlohmann::json::parse(R"({"objects": [
    {"name": "Keypad", "components": [{"type": "TestKeypad"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "scaleMode": "ConstantPixelSize"}],
     "children": [
       {"name": "Seven", "components": [
         {"type": "RectTransform", "sizeDelta": [100, 100]},
         {"type": "Image", "color": "#FF0000"},
         {"type": "Button", "onClick": [
           {"target": "Keypad", "method": "TestKeypad.OnClickNumber", "int": 7},
           {"target": "Canvas", "method": "TestKeypad.OnClickNumber", "int": 8},
           {"target": "Keypad", "method": "TestKeypad.OnClickNumber", "int": 9}]}]}]}]})");
  // Capturing starts before the load, so an error counts whether it is logged while loading or on
  // the tap.
  engine::ScopedLogCapture log;
  engine::SceneIO::LoadSceneJson(world, scene, "keypad scene");
  input.InjectTap({400, 300});
  world.Step(1.0f / 60);
  world.Step(1.0f / 60);

  auto* keypad = world.Find("Keypad")->GetComponent<Keypad>();
  EXPECT_EQ(keypad->pressed, (std::vector<int>{7, 9}));
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 1u);
  // The message must give the button's path in the hierarchy, so that a bad entry can be found in
  // the scene.
  EXPECT_TRUE(log->Contains("Canvas/Seven"));
  engine::Screen::SetSize(previous);
}

}  // namespace
