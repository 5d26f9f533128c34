// The alert dialog: tap, Enter and Escape answer it once, the topmost alert takes keys,
// and it blocks the UI beneath it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/event_recorder.h"
#include "engine/input/input.h"
#include "engine/input/screen_centre.h"
#include "engine/log.h"
#include "engine/render/screen.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/ui/alert_dialog.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace {

using engine::AlertAnswer;
using engine::AlertContent;
using engine::AlertDialog;

// Pins the screen to 1280x720 so that tap points computed from the layout are repeatable. Tests
// show alerts built by Content, drive them with Tap or Key, and read `answers`, where each pressed
// button leaves its title and ":yes" or ":no".
class ServicesAlertTest : public ::testing::Test {
 protected:
  ServicesAlertTest() : previous(engine::Screen::Size()) {
    engine::Screen::SetSize({1280, 720});
    // The recorder is shared by the whole process, so records left by an earlier test would shift
    // the counts and indices checked below.
    engine::EventRecorder::Clear();
    // Alerts are shown in the run's world.
    world.Services().MakeRunCurrent();
  }
  ~ServicesAlertTest() override { engine::Screen::SetSize(previous); }

  AlertContent Content(const std::string& title, bool withNegative = true) {
    AlertContent content;
    content.Title = title;
    content.Message = "Are you enjoying the game?";
    // The title is captured by copy, because the action runs long after this call and its
    // arguments are gone.
    content.Positive = {"Yes", [this, title] { answers.push_back(title + ":yes"); }};
    if (withNegative)
      content.Negative = {"No", [this, title] { answers.push_back(title + ":no"); }};
    return content;
  }

  // Steps by a fixed 1/60 s, so the outcome does not depend on how fast the test runs.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(1.0f / 60);
  }

  // The point comes from the object's present layout, so tests run a frame after showing an alert
  // before they tap it. A failed ASSERT returns only from this helper; the calling test goes on
  // and then fails on its own checks.
  void Tap(const std::string& path) {
    engine::GameObject* target = world.Find(path);
    ASSERT_NE(target, nullptr) << path;
    auto point = engine::ScreenCentreOf(*target);
    ASSERT_TRUE(point) << path;
    input.InjectTap(*point);
    Frames(3);
  }

  void Key(const std::string& name) {
    input.InjectKey(name);
    Frames(3);
  }

  // Read before the constructor's body changes the size, and put back by the destructor for the
  // tests that follow.
  glm::ivec2 previous;
  engine::World world;
  // Built from `world`, so it must be declared after it; it is then also destroyed first.
  engine::InputSystem input{world};
  std::vector<std::string> answers;
};

TEST_F(ServicesAlertTest, TapEnterAndEscapeEachAnswerOnce) {
  struct Case {
    const char* how;
    std::string expected;
  };
  for (const Case& c : {Case{"tap Positive", "A:yes"}, Case{"tap Negative", "A:no"},
                        Case{"Return", "A:yes"}, Case{"Escape", "A:no"}}) {
    answers.clear();
    ASSERT_NE(AlertDialog::Show(Content("A")), nullptr);
    Frames(1);
    const std::string how = c.how;
    if (how.starts_with("tap ")) {
      // Dropping the four characters of "tap " leaves the button's name: "tap Positive" becomes
      // "AlertDialog/Panel/Positive".
      Tap("AlertDialog/Panel/" + how.substr(4));
    } else {
      Key(how);
    }
    EXPECT_EQ(answers, std::vector<std::string>{c.expected}) << how;
    // The dialog must be gone from the world too, or the next case's lookup by the same path could
    // find the old one.
    EXPECT_EQ(world.Find("AlertDialog"), nullptr) << how;
    Key("Return");  // nothing left to answer
    EXPECT_EQ(answers.size(), 1u) << how;
  }
  const auto& alerts = engine::EventRecorder::Section("alerts");
  // Each of the four cases leaves two records, shown and then answered. Index 1 is therefore the
  // tap on Positive, and index 7 is the Escape that ends the last case.
  ASSERT_EQ(alerts.size(), 8u);
  EXPECT_EQ(alerts[0]["action"], "shown");
  EXPECT_EQ(alerts[0]["buttons"], nlohmann::json({"Yes", "No"}));
  EXPECT_EQ(alerts[1]["via"], "tap");
  EXPECT_EQ(alerts[7]["via"], "key");
  EXPECT_EQ(alerts[7]["button"], "negative");
}

TEST_F(ServicesAlertTest, TheTopmostAlertTakesTheKeyAndAnActionMayOpenTheNext) {
  AlertContent first = Content("First");
  // Replaces the action made by Content, so that answering First opens another alert from inside
  // its own callback.
  first.Positive.Action = [this] {
    answers.push_back("First:yes");
    AlertDialog::Show(Content("Second"));
  };
  AlertDialog::Show(first);
  AlertDialog::Show(Content("Cover"));
  Frames(1);
  Key("Return");  // answers Cover only
  EXPECT_EQ(answers, std::vector<std::string>{"Cover:yes"});
  Key("Return");  // First, whose action opens Second; the same key does not answer it
  EXPECT_EQ(answers, (std::vector<std::string>{"Cover:yes", "First:yes"}));
  // Key runs three frames after the press, so Second still being open shows that one press is not
  // passed on to an alert opened by it.
  ASSERT_NE(AlertDialog::Top(), nullptr);
  EXPECT_EQ(AlertDialog::Top()->Content().Title, "Second");
  Key("Escape");
  EXPECT_EQ(answers.back(), "Second:no");
  EXPECT_EQ(AlertDialog::Top(), nullptr);
}

TEST_F(ServicesAlertTest, DoublePressesAndBadAlertsAreHarmless) {
  AlertDialog* alert = AlertDialog::Show(Content("A", false));
  alert->Answer(AlertAnswer::Negative);  // no such button: still open
  EXPECT_FALSE(alert->IsAnswered());
  // No frame runs between the two calls, as when two presses land together; only the first one
  // runs the action.
  alert->Answer(AlertAnswer::Positive, "tap");
  alert->Answer(AlertAnswer::Positive, "tap");
  EXPECT_EQ(answers, std::vector<std::string>{"A:yes"});
  Frames(1);

  AlertDialog::Show(Content("B", false));
  Frames(1);
  Key("Escape");  // no negative button: closes without an answer
  // The one answer is still A's from above, so closing B ran no action.
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_EQ(world.Find("AlertDialog"), nullptr);
  EXPECT_EQ(engine::EventRecorder::Section("alerts").back()["action"], "dismissed");

  engine::ScopedLogCapture log;
  EXPECT_EQ(AlertDialog::Show(AlertContent{}), nullptr);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 1u);
}

TEST_F(ServicesAlertTest, TheAlertBlocksTheUiBeneathIt) {
  auto* canvasObject = world.CreateObject("Game UI");
  canvasObject->AddComponent<engine::Canvas>();
  // The button is as large as the screen, so a tap that the alert lets through would count as a
  // play.
  auto* buttonObject = world.CreateObject("Play", &canvasObject->GetTransform());
  buttonObject->AddComponent<engine::RectTransform>()->SizeDelta = {1280, 720};
  buttonObject->AddComponent<engine::Image>();
  int plays = 0;
  buttonObject->AddComponent<engine::Button>()->OnClick.Add(this, [&] { ++plays; });
  AlertDialog::Show(Content("A"));
  Frames(1);
  input.InjectTap({40, 40});  // a corner: outside the card, over the game's button
  Frames(3);
  EXPECT_EQ(plays, 0);
  // A tap outside the card does not answer the alert either; it stays open for the tap on Positive
  // below.
  EXPECT_TRUE(answers.empty());
  Tap("AlertDialog/Panel/Positive");
  // The same tap now reaches Play, which shows that the earlier zero was due to the alert and not
  // to a button placed elsewhere.
  input.InjectTap({40, 40});
  Frames(3);
  EXPECT_EQ(plays, 1);
}

TEST_F(ServicesAlertTest, ABrokenPrefabGivesOneErrorAndTheBuiltInAlert) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "tallos_alert_assets";
  std::filesystem::create_directories(root / "prefabs" / "ui");
  // This is valid JSON with a Canvas but no Panel child, so it loads and fails only the alert's
  // own check of its parts.
  std::ofstream(root / "prefabs" / "ui" / "alert_dialog.json")
      << R"({"root": {"name": "Alert", "components": [{"type": "Canvas"}]}})";
  const std::filesystem::path previousRoot = engine::Resources::Root();
  engine::Resources::SetRoot(root);
  // Without this an alert prefab loaded by an earlier test could be used in place of the broken
  // one. The second clearing, at the end, keeps the broken one from later tests.
  engine::SceneIO::ClearPrefabCache();
  {
    engine::ScopedLogCapture log;
    ASSERT_NE(AlertDialog::Show(Content("A")), nullptr);
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains("prefabs/ui/alert_dialog.json: no Panel"));
    Frames(1);
    // The built-in alert uses the same object paths as the prefab, so the same tap works on it.
    Tap("AlertDialog/Panel/Negative");
    EXPECT_EQ(answers, std::vector<std::string>{"A:no"});
  }
  engine::Resources::SetRoot(previousRoot);
  engine::SceneIO::ClearPrefabCache();
  std::filesystem::remove_all(root);
}

}  // namespace
