// Every front-end screen drawn by the OpenGL renderer at every window shape and, where
// it shows words, in every language: Boot, Loading, Title, the grown-ups gate, each tab
// of the grown-ups area with its pop-ups (credits, the kept records) and the alerts of a
// reset and a delete. See tests/render/screen_check.h for
// what each screen must pass; the pictures stay in the test's output folder.
#include "frontend_test_support.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/analytics/analytics.h"
#include "engine/ui/alert_dialog.h"
#include "frontend/parent_section.h"
#include "tests/render/screen_check.h"

namespace frontend_test {
namespace {

// Every language at every shape but the large window, which only scales up what
// 1280 x 720 shows: there the longest (German), Korean and English do.
std::vector<const char*> LocalesAt(glm::ivec2 shape) {
  if (shape.x > 1920) return {"en", "de", "ko"};
  return {"en", "es", "fr", "pt", "de", "ko"};
}

class Screens : public FrontEnd {
 protected:
  void Check(const std::string& name) { checker.Check(world, name); }

  // The title's Tallos stand inside the screen, clear of the buttons.
  void ExpectTallosInView(const std::vector<screen_test::Element>& controls) {
    int shown = 0;
    for (const engine::Transform* t : world.Find("Tallos")->GetTransform().Children()) {
      const engine::Rect r = screen_test::WorldRectOf(world, t->GetGameObject());
      if (r.width < 1.0f) continue;
      ++shown;
      EXPECT_TRUE(screen_test::Inside(r, checker.Size(), 2.0f))
          << t->Path() << " " << screen_test::Describe(r) << " is off screen";
      for (const screen_test::Element& c : controls) {
        EXPECT_LE(screen_test::OverlapArea(r, c.rect), 0.0f)
            << t->Path() << " " << screen_test::Describe(r) << " lies under " << c.name;
      }
    }
    EXPECT_EQ(shown, 5);
  }

  std::string Words(const char* key) const {
    const std::string text = localization->GetString(engine::Localization::STRING_TABLE, key);
    EXPECT_FALSE(text.empty()) << key;
    return text;
  }

  // Answers every open alert: "later" where it asks, else "no", else its only button.
  void CloseAlerts() {
    for (int i = 0; i < 4 && engine::AlertDialog::Top(); ++i) {
      engine::AlertDialog* alert = engine::AlertDialog::Top();
      const engine::AlertContent& c = alert->Content();
      alert->Answer(!c.Neutral.Label.empty()    ? engine::AlertAnswer::Neutral
                    : !c.Negative.Label.empty() ? engine::AlertAnswer::Negative
                                                : engine::AlertAnswer::Positive);
      Run(0.3f);
    }
    ASSERT_EQ(engine::AlertDialog::Top(), nullptr);
  }

  screen_test::ScreenChecker checker;
};

TEST_F(Screens, EveryScreenFitsAndShowsItsTextsAtEveryShapeInEveryLanguage) {
  for (const glm::ivec2 shape : screen_test::Shapes()) {
    SCOPED_TRACE(screen_test::ShapeName(shape));
    if (!checker.Open(shape)) GTEST_SKIP() << checker.Skip();
    localization->SelectLocale("en");
    Open("Boot");
    Check("boot");
    Open("Loading");
    Run(0.5f);
    Check("loading");
    Open("Title");
    Run(2.0f);
    ExpectTallosInView(checker.Check(world, "title"));
    // The gate spells its code in the language chosen when it opens.
    for (const char* locale : LocalesAt(shape)) {
      SCOPED_TRACE(locale);
      localization->SelectLocale(locale);
      ASSERT_TRUE(Tap("Canvas/Grown-ups"));
      Run(0.5f);
      Check(std::string("gate_") + locale);
      ParentGate* gate = Gate();
      ASSERT_NE(gate, nullptr);
      gate->OnCloseClick();
      Run(0.5f);
    }
    // A few kept records, so the privacy tab and its list show what a parent would see.
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("tallos_screens_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    engine::Analytics& analytics = StartAnalytics(dataDir);
    analytics.SetAnalyticsCollectionEnabled(true);
    analytics.LogEvent("app_open");
    for (int tl = 1; tl <= 14; ++tl) analytics.LogEvent("tl_complete", {{"tl", tl}});
    Open("Parents");
    Run(1.0f);
    auto* section = world.FindObjectOfType<ParentSection>();
    ASSERT_NE(section, nullptr);
    for (const char* locale : LocalesAt(shape)) {
      SCOPED_TRACE(locale);
      const std::string suffix = std::string("_") + locale;
      localization->SelectLocale(locale);
      Run(0.1f);
      for (const std::string panel : {"Languages", "Settings", "Privacy", "About"}) {
        section->SelectPanel(panel);
        Run(0.1f);
        Check("parents_" + panel + suffix);
      }
      ASSERT_TRUE(Tap("Canvas/Parents/Section/About/Actions/Reset"));
      Run(0.3f);
      ASSERT_NE(engine::AlertDialog::Top(), nullptr);
      Check("alert_reset" + suffix);
      CloseAlerts();
      ASSERT_TRUE(Tap("Canvas/Parents/Section/About/Actions/Credits"));
      Run(0.2f);
      Check("parents_credits" + suffix);
      Key("Escape");
      section->SelectPanel("Privacy");
      Run(0.1f);
      ASSERT_TRUE(Tap("Canvas/Parents/Section/Privacy/Actions/Delete"));
      Run(0.3f);
      ASSERT_NE(engine::AlertDialog::Top(), nullptr);
      Check("alert_delete" + suffix);
      CloseAlerts();
      ASSERT_TRUE(Tap("Canvas/Parents/Section/Privacy/Actions/Show Records"));
      Run(0.2f);
      Check("parents_records" + suffix);
      Key("Escape");
      section->SelectPanel("About");
      Run(0.1f);
      // The rate prompt after a reset, as a build with store links asks it: the
      // longest alert there is.
      engine::AlertContent prompt;
      prompt.Title = Words("rate-alert-title");
      prompt.Message = Words("rate-progress-reset") + "\n\n" + Words("rate-alert-message");
      prompt.Positive = {Words("rate-alert-yes"), {}};
      prompt.Negative = {Words("rate-alert-no"), {}};
      engine::AlertDialog::Show(prompt);
      Run(0.3f);
      ASSERT_NE(engine::AlertDialog::Top(), nullptr);
      Check("alert_rate" + suffix);
      CloseAlerts();
    }
    std::filesystem::remove_all(dataDir);
  }
  localization->SelectLocale("en");
}

}  // namespace
}  // namespace frontend_test
