// The grown-ups area's parts on their own: the section's panels and tabs, the manager's
// own gate, and the language buttons with a code no locale has.
#include "frontend_test_support.h"

#include <unistd.h>

#include <filesystem>

#include "engine/analytics/analytics.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/ui/image.h"
#include "frontend/language_selection.h"
#include "frontend/parent_section.h"
#include "frontend/parents_manager.h"

namespace frontend_test {
namespace {

class Parents : public FrontEnd {
 protected:
  ParentSection* Section() const { return world.FindObjectOfType<ParentSection>(); }
  ParentsPanel* Panel(const std::string& name) const {
    engine::GameObject* go = world.Find("Canvas/Parents/Section/" + name);
    return go ? go->GetComponent<ParentsPanel>() : nullptr;
  }
};

TEST_F(Parents, SectionSelectsOnePanelAndFallsBackToTheFirst) {
  Open("Parents");
  ParentSection* section = Section();
  ASSERT_NE(section, nullptr);
  std::vector<std::string> changes;
  section->Action_SectionChanged.Add(this,
                                     [&changes](const std::string& t) { changes.push_back(t); });
  EXPECT_TRUE(section->SelectPanel("Settings"));
  EXPECT_TRUE(section->SelectPanel("Settings"));  // the selected tab does nothing
  // Both calls return true, yet one entry is expected: asking for the selected panel succeeds
  // without raising the change again.
  EXPECT_EQ(changes, std::vector<std::string>{"Settings"});
  int shown = 0;
  for (const auto& p : section->Panels()) shown += p->GetGameObject().ActiveSelf();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(Panel("Settings")->Tab()->IsSelectable());
  EXPECT_TRUE(Panel("About")->Tab()->IsSelectable());

  // The same section without a first panel, and with Privacy disabled.
  nlohmann::json scene =
      nlohmann::json::parse(engine::Resources::TryLoadText("scenes/parents.json").value_or("{}"));
  ASSERT_TRUE(scene.is_object());
  // Walks the object tree; the lambda is held in a std::function so that it can call itself.
  // Indexing a missing components or children key adds a null, which loops zero times, so leaf
  // objects need no check.
  std::function<void(nlohmann::json&)> patch = [&](nlohmann::json& o) {
    for (auto& c : o["components"]) {
      if (c["type"] == "ParentSection") {
        c.erase("firstPanel");
        // About leads this list because the fallback takes the first entry: SelectedPanel is About
        // below. Privacy is in disabledPanels instead, which must hide both its panel and its tab.
        c["panels"] = {"Canvas/Parents/Section/About", "Canvas/Parents/Section/Languages",
                       "Canvas/Parents/Section/Settings"};
        c["disabledPanels"] = {"Canvas/Parents/Section/Privacy"};
      }
    }
    for (auto& child : o["children"]) patch(child);
  };
  for (auto& o : scene["objects"]) patch(o);
  world.UnloadAllScenes();
  // Cleared after the unload so that the count of 1 below covers this load alone.
  log->Clear();
  engine::SceneIO::LoadSceneJson(world, scene, "parents without a first panel");
  Run(0.1f);
  ASSERT_NE(Section(), nullptr);
  EXPECT_EQ(Section()->SelectedPanel()->Title(), "About");
  EXPECT_EQ(log->Count("[ParentSection] OnCreate: firstPanel is not set"), 1u);
  EXPECT_FALSE(world.Find("Canvas/Parents/Section/Privacy")->ActiveSelf());
  EXPECT_FALSE(world.Find("Canvas/Parents/Section/Tabs/Privacy Tab")->ActiveSelf());
}

TEST_F(Parents, UnknownLanguageCodeKeepsTheLocaleTheAudioAndTheBorders) {
  Open("Parents");
  Section()->SelectPanel("Languages");
  Run(0.1f);
  auto* french =
      world.Find("Canvas/Parents/Section/Languages/Français")->GetComponent<LanguageBtn>();
  // French is chosen first so that the failed choice has something to leave alone: fr in the
  // service, fr in the audio and the green border.
  french->UE_Selected();
  ASSERT_EQ(localization->SelectedLocale().code, "fr");
  engine::GameObject* de = world.Find("Canvas/Parents/Section/Languages/Deutsch");
  nlohmann::json fields = {{"_code", "de-AT"}};
  // Read mode copies the JSON values into the component, so the Deutsch button now asks for de-AT
  // while its object keeps its name and path.
  engine::FieldIO io(engine::FieldIO::Mode::Read, fields, nullptr);
  de->GetComponent<LanguageBtn>()->Fields(io);
  log->Clear();
  de->GetComponent<LanguageBtn>()->UE_Selected();
  EXPECT_EQ(log->Count("[LanguageSelection] ProcessLocale: Could not find locale. Locale=de-AT"),
            1u);
  EXPECT_EQ(log->Count("name="), 6u);
  EXPECT_EQ(localization->SelectedLocale().code, "fr");
  EXPECT_EQ(audio.Language(), "fr");
  auto border = [&](const std::string& name) {
    return world.Find("Canvas/Parents/Section/Languages/" + name + "/Border")
        ->GetComponent<engine::Image>()
        ->GetColor();
  };
  EXPECT_EQ(border("Français"), engine::Color(0, 1, 0, 1));
  EXPECT_EQ(border("Deutsch"), engine::Color::White());
}

TEST_F(Parents, OwnGateKeepsTheAreaHiddenUntilSolvedAndClosingItLeaves) {
  nlohmann::json scene =
      nlohmann::json::parse(engine::Resources::TryLoadText("scenes/parents.json").value_or("{}"));
  std::function<void(nlohmann::json&)> patch = [&](nlohmann::json& o) {
    for (auto& c : o["components"]) {
      if (c["type"] == "ParentsManager") c["skipParentGate"] = false;
    }
    for (auto& child : o["children"]) patch(child);
  };
  for (auto& o : scene["objects"]) patch(o);
  // Pass 0 closes the gate and pass 1 solves it. Each loads the scene again, because closing moves
  // on to Title and solving removes the gate.
  for (int solve = 0; solve < 2; ++solve) {
    world.UnloadAllScenes();
    engine::SceneIO::LoadSceneJson(world, scene, "parents behind a gate");
    Run(0.6f);
    auto* manager = world.FindObjectOfType<ParentsManager>();
    ASSERT_NE(manager, nullptr);
    ParentGate* gate = Gate();
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->ModalBlock()->ActiveSelf());
    EXPECT_FALSE(world.Find("Canvas/Parents/Section")->ActiveSelf());
    int closed = 0;
    manager->Action_Closed.Add(this, [&closed] { ++closed; });
    if (solve) {
      for (int32_t d : gate->CodeValues()) gate->OnClickNumber(d);
      Run(2.1f);
      EXPECT_TRUE(world.Find("Canvas/Parents/Section")->ActiveSelf());
      EXPECT_EQ(Gate(), nullptr);
      EXPECT_EQ(closed, 0);
    } else {
      gate->OnCloseClick();
      EXPECT_EQ(closed, 1);
      EXPECT_TRUE(RunUntilScene("Title", 4.0f));
    }
  }
}

TEST_F(Parents, PrivacyDeletesTheEventsKeptOnTheDevice) {
  // The process id keeps tests running at once out of each other's folder; the removal below
  // clears what an earlier process with the same id left.
  const auto dataDir =
      std::filesystem::temp_directory_path() / ("tallos_privacy_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dataDir);
  {
    engine::Analytics analytics(dataDir);
    engine::Analytics::SetCurrent(&analytics);
    analytics.SetAnalyticsCollectionEnabled(true);
    analytics.LogEvent("tl_complete", {{"tl", int64_t{3}}});
    // Without this check the test for a missing file after the delete could pass with nothing ever
    // written.
    ASSERT_TRUE(std::filesystem::exists(analytics.FilePath()));
    Open("Parents");
    Section()->SelectPanel("Privacy");
    Run(1.0f);
    ASSERT_TRUE(Tap("Canvas/Parents/Section/Privacy/Delete"));
    EXPECT_FALSE(std::filesystem::exists(analytics.FilePath()));
    ASSERT_TRUE(Tap("AlertDialog/Panel/Positive"));           // "The kept data was deleted."
    analytics.LogEvent("tl_complete", {{"tl", int64_t{4}}});  // the game goes on keeping new ones
    EXPECT_TRUE(std::filesystem::exists(analytics.FilePath()));
    // Cleared while analytics still exists, so no later code reaches a destroyed object; the block
    // then ends before the folder goes.
    engine::Analytics::SetCurrent(nullptr);
  }
  std::filesystem::remove_all(dataDir);
}

}  // namespace
}  // namespace frontend_test
