// The grown-ups area's parts on their own: the section's panels and tabs, the manager's
// own gate, and the language buttons with a code no locale has.
#include "frontend_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/analytics/analytics.h"
#include "engine/crash/crash_reporter.h"
#include "engine/rate/network_status.h"
#include "engine/rate/rate_prompt.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/ui/image.h"
#include "engine/ui/scrolling_text.h"
#include "frontend/language_selection.h"
#include "frontend/parent_section.h"
#include "frontend/parents_manager.h"
#include "frontend/privacy_panel.h"
#include "frontend/rate_me.h"

namespace frontend_test {
namespace {

// Runs the grown-ups area from its real scene, or from a copy of the scene's JSON patched in
// memory where a test needs other settings. Taps, keys and direct calls drive it; the results are
// read back from the scene's objects, the log, the recorded alerts and links, and, for the privacy
// tab, a temporary data folder. Services and stored settings that a screen reads are prepared
// before the scene opens. Pointers into a scene end with it, so the helpers search the world at
// each call.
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
  // Added once the scene is open, so the panel selected at the start is not in the list and
  // Settings is its only entry.
  section->Action_SectionChanged.Add(this,
                                     [&changes](const std::string& t) { changes.push_back(t); });
  EXPECT_TRUE(section->SelectPanel("Settings"));
  EXPECT_TRUE(section->SelectPanel("Settings"));  // the selected tab does nothing
  EXPECT_EQ(changes, std::vector<std::string>{"Settings"});
  int shown = 0;
  // Each flag adds 0 or 1, so the sum is the number of panels showing.
  for (const auto& p : section->Panels()) shown += p->GetGameObject().ActiveSelf();
  EXPECT_EQ(shown, 1);
  // The tab of the open panel cannot be selected, while the others can.
  EXPECT_FALSE(Panel("Settings")->Tab()->IsSelectable());
  EXPECT_TRUE(Panel("About")->Tab()->IsSelectable());

  // The same section without a first panel, and with Privacy disabled.
  nlohmann::json scene =
      nlohmann::json::parse(engine::Resources::TryLoadText("scenes/parents.json").value_or("{}"));
  ASSERT_TRUE(scene.is_object());
  // A std::function, because the lambda has to call itself for the children. Indexing a missing
  // key adds a null, and looping over null does nothing, so objects without components or children
  // pass through unharmed.
  std::function<void(nlohmann::json&)> patch = [&](nlohmann::json& o) {
    for (auto& c : o["components"]) {
      if (c["type"] == "ParentSection") {
        c.erase("firstPanel");
        // With firstPanel erased, the section must fall back to the first of this list, so About
        // stands first. Privacy is left out here and named only among the disabled panels.
        c["panels"] = {"Canvas/Parents/Section/About", "Canvas/Parents/Section/Languages",
                       "Canvas/Parents/Section/Settings"};
        c["disabledPanels"] = {"Canvas/Parents/Section/Privacy"};
      }
    }
    for (auto& child : o["children"]) patch(child);
  };
  for (auto& o : scene["objects"]) patch(o);
  world.UnloadAllScenes();
  // Drops what the first scene logged, so the message counted below comes from this load.
  log->Clear();
  engine::SceneIO::LoadSceneJson(world, scene, "parents without a first panel");
  Run(0.1f);
  ASSERT_NE(Section(), nullptr);
  EXPECT_EQ(Section()->SelectedPanel()->Title(), "About");
  EXPECT_EQ(log->Count("[ParentSection] OnCreate: firstPanel is not set"), 1u);
  // Disabling a panel must hide its tab as well, or the tab would lead nowhere.
  EXPECT_FALSE(world.Find("Canvas/Parents/Section/Privacy")->ActiveSelf());
  EXPECT_FALSE(world.Find("Canvas/Parents/Section/Tabs/Privacy Tab")->ActiveSelf());
}

TEST_F(Parents, UnknownLanguageCodeKeepsTheLocaleTheAudioAndTheBorders) {
  Open("Parents");
  Section()->SelectPanel("Languages");
  Run(0.1f);
  auto* french =
      world.Find("Canvas/Parents/Section/Languages/Français")->GetComponent<LanguageBtn>();
  // French is chosen first so that there is a known state, other than the default English, for the
  // failed choice to leave alone.
  french->UE_Selected();
  ASSERT_EQ(localization->SelectedLocale().code, "fr");
  engine::GameObject* de = world.Find("Canvas/Parents/Section/Languages/Deutsch");
  nlohmann::json fields = {{"_code", "de-AT"}};
  // Read mode hands the JSON's value to the button, so the Deutsch button now carries a code that
  // matches no locale.
  engine::FieldIO io(engine::FieldIO::Mode::Read, fields, nullptr);
  de->GetComponent<LanguageBtn>()->Fields(io);
  log->Clear();
  de->GetComponent<LanguageBtn>()->UE_Selected();
  EXPECT_EQ(log->Count("[LanguageSelection] ProcessLocale: Could not find locale. Locale=de-AT"),
            1u);
  EXPECT_EQ(log->Count("name="), 6u);
  EXPECT_EQ(localization->SelectedLocale().code, "fr");
  // The audio keeps its own language, so it is checked apart from the locale.
  EXPECT_EQ(audio.Language(), "fr");
  auto border = [&](const std::string& name) {
    return world.Find("Canvas/Parents/Section/Languages/" + name + "/Border")
        ->GetComponent<engine::Image>()
        ->GetColor();
  };
  // The borders must follow the locale in force and not the last button pressed: French stays
  // marked and Deutsch stays white.
  EXPECT_EQ(border("Français"), LanguageBtn::SELECTED_COLOUR);
  EXPECT_EQ(border("Deutsch"), engine::Color::White());
}

TEST_F(Parents, OwnGateKeepsTheAreaHiddenUntilSolvedAndClosingItLeaves) {
  nlohmann::json scene =
      nlohmann::json::parse(engine::Resources::TryLoadText("scenes/parents.json").value_or("{}"));
  std::function<void(nlohmann::json&)> patch = [&](nlohmann::json& o) {
    for (auto& c : o["components"]) {
      // Turns the manager's own gate on in this copy; the other tests reach the section as soon as
      // the scene is open.
      if (c["type"] == "ParentsManager") c["skipParentGate"] = false;
    }
    for (auto& child : o["children"]) patch(child);
  };
  for (auto& o : scene["objects"]) patch(o);
  // The first round closes the gate and the second solves it, both from the same patched scene.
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
      // Just past the two seconds that the gate waits before it reports success.
      Run(2.1f);
      EXPECT_TRUE(world.Find("Canvas/Parents/Section")->ActiveSelf());
      // Gate() passes over an object waiting to be destroyed, so null means the gate is gone or on
      // its way out.
      EXPECT_EQ(Gate(), nullptr);
      EXPECT_EQ(closed, 0);
    } else {
      gate->OnCloseClick();
      // No frame has run since the click, so the manager must report the close within the call
      // itself. The change to the title may take longer, hence the limit of four seconds below.
      EXPECT_EQ(closed, 1);
      EXPECT_TRUE(RunUntilScene("Title", 4.0f));
    }
  }
}

// A data folder made with known records and reports: the privacy tab lists what it
// holds, the records list shows them newest first, Cancel deletes nothing, the
// positive answer deletes the records and the reports (progress stays), and a file that
// cannot be deleted is named as such, never reported as deleted.
TEST_F(Parents, PrivacyListsTheDataFolderAndDeletesItFileByFile) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folder; the removal below
  // clears what an earlier run with the same id may have left.
  const fs::path dataDir =
      fs::temp_directory_path() / ("tallos_privacy_" + std::to_string(::getpid()));
  fs::remove_all(dataDir);
  fs::create_directories(dataDir / "analytics");
  fs::create_directories(dataDir / "crash_reports");
  {
    // The stream closes at the end of this block, so the records are on disk before the analytics
    // service is pointed at the folder. The line that is not a record must be skipped: four lines,
    // three records.
    std::ofstream events(dataDir / "analytics" / "events.jsonl");
    events << R"({"time":"2026-12-20T08:15:00Z","event":"app_open","parameters":{}})"
              "\n"
           << "not a record\n"
           << R"({"time":"2026-12-21T09:00:00Z","event":"tl_complete","parameters":{"tl":3}})"
              "\n"
           << R"({"time":"2026-12-23T17:45:10Z","event":"tl_complete","parameters":{"tl":4}})"
              "\n";
    // A temporary stream, which writes and closes within the statement.
    std::ofstream(dataDir / "crash_reports" / "crash-1-10.txt") << "report\n";
    std::ofstream(dataDir / "crash_reports" / "crash-2-11.txt") << "report\n";
  }
  engine::CrashReporter::Install(dataDir, "test");
  settings.SetInt("KEY_TALLO_NUMBER", 5);
  settings.SetInt("SEEN_TUTORIAL", 1);
  const std::string privacy = "Canvas/Parents/Section/Privacy/";
  {
    // The reference points into the fixture's service and holds until StartAnalytics is called
    // again.
    engine::Analytics& analytics = StartAnalytics(dataDir);
    Open("Parents");
    Run(1.0f);
    ASSERT_TRUE(Tap("Canvas/Parents/Section/Tabs/Privacy Tab"));
    const std::string kept = TextOf(privacy + "Kept");
    EXPECT_NE(kept.find("Tallo 5; tutorial seen: yes"), std::string::npos) << kept;
    EXPECT_NE(kept.find("language English; count captions On"), std::string::npos) << kept;
    // The range runs from the oldest record to the newest with the seconds cut off, so 17:45:10
    // shows as 17:45.
    EXPECT_NE(kept.find("Analytics records: 3, from 2026-12-20 08:15 to 2026-12-23 17:45"),
              std::string::npos)
        << kept;
    EXPECT_NE(kept.find("Crash reports: 2"), std::string::npos) << kept;

    ASSERT_TRUE(Tap(privacy + "Actions/Show Records"));
    auto* list =
        world.Find("Canvas/Parents/Records/Panel/List")->GetComponent<engine::ScrollingText>();
    ASSERT_NE(list, nullptr);
    const std::vector<std::string> lines(list->Lines().begin(), list->Lines().end());
    // Newest first, the reverse of the file's order. A record with empty parameters gets no
    // brackets.
    EXPECT_EQ(lines, (std::vector<std::string>{"2026-12-23 17:45  tl_complete  (tl=4)",
                                               "2026-12-21 09:00  tl_complete  (tl=3)",
                                               "2026-12-20 08:15  app_open"}));
    Key("Escape");
    EXPECT_FALSE(world.Find("Canvas/Parents/Records")->ActiveSelf());

    // Cancel: nothing is deleted.
    ASSERT_TRUE(Tap(privacy + "Actions/Delete"));
    ASSERT_TRUE(Tap("AlertDialog/Panel/Negative"));
    EXPECT_TRUE(fs::exists(analytics.FilePath()));
    EXPECT_EQ(engine::CrashReporter::WaitingReports().size(), 2u);

    // One report cannot go (a folder in its place, with something inside).
    fs::create_directories(dataDir / "crash_reports" / "crash-3-12.txt" / "inside");
    ASSERT_TRUE(Tap(privacy + "Actions/Delete"));
    ASSERT_TRUE(Tap("AlertDialog/Panel/Positive"));
    EXPECT_FALSE(fs::exists(analytics.FilePath()));
    EXPECT_FALSE(fs::exists(dataDir / "crash_reports" / "crash-1-10.txt"));
    EXPECT_TRUE(settings.HasKey("KEY_TALLO_NUMBER"));  // progress stays
    // The confirming question is recorded as an alert too; the result comes after it and so is the
    // last entry.
    const auto result = Entries("alerts", "action", "shown").back();
    const std::string message = result["message"];
    // Three deleted are the records file and reports 1 and 2; the one left is the folder posing as
    // a report.
    EXPECT_NE(message.find("Files deleted: 3. Files that could not be deleted: 1."),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("crash_reports/crash-3-12.txt: "), std::string::npos) << message;
    EXPECT_TRUE(log->Contains("could not delete crash_reports/crash-3-12.txt"));
    EXPECT_TRUE(log->Contains("deleted analytics/events.jsonl"));
    // Closes the result alert, which would otherwise still be open over the tab for the taps that
    // follow.
    ASSERT_TRUE(Tap("AlertDialog/Panel/Positive"));
    EXPECT_NE(TextOf(privacy + "Kept").find("Analytics records: none"), std::string::npos);

    // Once everything could go, the result says so.
    fs::remove_all(dataDir / "crash_reports" / "crash-3-12.txt");
    // Collection is switched on so that the next event is written to the file again; the assertion
    // after it makes sure there is something to delete.
    analytics.SetAnalyticsCollectionEnabled(true);
    analytics.LogEvent("tl_complete", {{"tl", int64_t{6}}});  // the game goes on keeping new ones
    ASSERT_TRUE(fs::exists(analytics.FilePath()));
    ASSERT_TRUE(Tap(privacy + "Actions/Delete"));
    ASSERT_TRUE(Tap("AlertDialog/Panel/Positive"));
    // Only the new records file is left to delete, hence one file and no mention of failures.
    EXPECT_EQ(Entries("alerts", "action", "shown").back()["message"],
              "The analytics records and crash reports were deleted. Files deleted: 1.");
    ASSERT_TRUE(Tap("AlertDialog/Panel/Positive"));

    // A file that cannot be read is said to be so, never shown as holding nothing.
    ASSERT_EQ(::mkfifo(analytics.FilePath().c_str(), 0600), 0);
    world.Find("Canvas/Parents/Section/Privacy")->GetComponent<PrivacyPanel>()->Refresh();
    EXPECT_NE(TextOf(privacy + "Kept").find("the file cannot be read (not a regular file)"),
              std::string::npos)
        << TextOf(privacy + "Kept");
    fs::remove(analytics.FilePath());
  }
  // The reporter was installed for the whole process, so it is detached before its folder goes and
  // before other tests run.
  engine::CrashReporter::Uninstall();
  fs::remove_all(dataDir);
}

// When its conditions are met the rate prompt asks a grown-up entering the area, in the
// selected language, and its rate button opens the game's page in the software centre.
// The child's side never asks.
TEST_F(Parents, TheRatePromptAsksOnlyInTheAreaAndOpensTheSoftwareCentre) {
  network.SetAvailable(true);
  // These counts and the network are set before any scene opens, so the title is shown with the
  // conditions already met and its silence means something.
  settings.SetInt(engine::RatePrompt::KEY_SESSIONS, 3);
  settings.SetInt(engine::RatePrompt::KEY_EVENTS, 2);
  localization->SelectLocale("fr");
  Open("Title");
  Run(3.0f);
  EXPECT_EQ(world.FindObjectOfType<RateMe>(), nullptr);
  EXPECT_TRUE(Entries("alerts", "action", "shown").empty());

  Open("Parents");
  Run(0.5f);
  auto shown = Entries("alerts", "action", "shown");
  ASSERT_EQ(shown.size(), 1u);
  // Compared with the string table while French is selected, so a title left in another language
  // would fail.
  EXPECT_EQ(shown[0]["title"], localization->GetString("StringAssetTable", "rate-alert-title"));
  ASSERT_TRUE(Tap("AlertDialog/Panel/Positive"));
  shown = Entries("alerts", "action", "shown");
  // The recorder keeps earlier alerts, so two means that the positive answer led to one more: the
  // question about rating itself.
  ASSERT_EQ(shown.size(), 2u);
  // French puts a space before the question mark; here it is a no-break space, so the mark cannot
  // wrap onto a line alone.
  EXPECT_EQ(shown[1]["title"], "Noter le jeu\u00a0?");
  ASSERT_TRUE(Tap("AlertDialog/Panel/Positive"));
  const auto urls = Entries("links", "action", "open");
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0]["url"], "appstream://org.tallos.Tallos");
  EXPECT_EQ(urls[0]["result"], "opened");
  // Going to the rating page also settles the matter: the prompt must not come back.
  EXPECT_TRUE(engine::RatePrompt::Instance().NeverAskAgain());
}

}  // namespace
}  // namespace frontend_test
