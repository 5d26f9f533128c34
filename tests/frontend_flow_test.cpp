// The front end played through the real input path: boot, loading, title, the gate,
// the grown-ups area with its tabs, languages, reset and switches, and back.
#include "frontend_test_support.h"

#include "frontend/language_selection.h"

#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "frontend/keyboard_focus.h"
#include "frontend/parent_section.h"
#include "frontend/video_trailer.h"
#include "shell/boot.h"
#include "shell/load_scene.h"

namespace frontend_test {
namespace {

const std::string KEYPAD = "Canvas/Parent Gate/Panel/Keypad/Key ";
const std::string SECTION = "Canvas/Parents/Section/";

class FrontEndFlow : public FrontEnd {
 protected:
  // Presses the keypad keys by pointer taps. An ASSERT inside a helper ends only the helper, so
  // the calling test goes on after a failed tap.
  void TypeCode(const std::vector<int32_t>& digits) {
    for (int32_t d : digits) ASSERT_TRUE(Tap(KEYPAD + std::to_string(d)));
  }

  // One changed digit is enough to make the code wrong: 9 5 2 0 becomes 0 5 2 0.
  std::vector<int32_t> WrongCode(const std::vector<int32_t>& code) {
    std::vector<int32_t> wrong = code;
    wrong[0] = (wrong[0] + 1) % 10;
    return wrong;
  }
};

TEST_F(FrontEndFlow, BootShowsLoadingForASecondThenTitleThenPlayOpensTheGame) {
  settings.SetInt("SEEN_TUTORIAL", 1);
  Open("Boot");
  ASSERT_TRUE(RunUntilScene("Title", 5.0f));
  EXPECT_EQ(Fennick::ManagerGame::SCENE, "Title");
  EXPECT_EQ(audio.Language(), "en");
  EXPECT_TRUE(log->Contains("[SetUpLocalization] Audio language: en"));
  const double loading = LoadedAt("Loading");
  // A negative time would make the difference checked below meaningless, so the test stops here in
  // that case.
  ASSERT_GE(loading, 0.0);
  // At least the minimum time plus the cover's fade.
  EXPECT_GE(LoadedAt("Title") - loading, 1.0 + LoadScene::COVER_FADE - 0.05);

  Run(1.0f);
  const auto intro = Entries("sounds", "event", "play");
  ASSERT_EQ(intro.size(), 1u);
  EXPECT_EQ(intro[0]["group"], "sfx_title_intro");
  EXPECT_FLOAT_EQ(intro[0]["delay"].get<float>(), 0.7f);

  ASSERT_TRUE(Tap("Canvas/Play"));
  ASSERT_TRUE(Tap("Canvas/Play"));       // a second press changes nothing
  ASSERT_TRUE(Tap("Canvas/Grown-ups"));  // ignored while leaving
  // The press on Play has started the exit, so the grown-ups button must not open a gate.
  EXPECT_EQ(Gate(), nullptr);
  ASSERT_TRUE(RunUntilScene("Loading", 3.0f));
  ASSERT_TRUE(RunUntilScene("Game", 5.0f));
  // Loading is passed twice: once from Boot to Title and once from Title to Game.
  EXPECT_EQ(log->Count("[SceneManager] Loaded scene Loading"), 2u);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

TEST_F(FrontEndFlow, GateThenEveryTabLanguageResetSwitchesAndBackToTitle) {
  settings.SetInt("KEY_TALLO_NUMBER", 7);
  settings.SetInt("SEEN_TUTORIAL", 1);
  Open("Title");
  Run(1.5f);
  ASSERT_TRUE(Tap("Canvas/Grown-ups"));
  ParentGate* gate = Gate();
  ASSERT_NE(gate, nullptr);
  const std::vector<int32_t> code = gate->CodeValues();
  ASSERT_EQ(code.size(), 4u);

  // A wrong code: the boxes turn the wrong colour, then clear; the code stays.
  TypeCode(WrongCode(code));
  auto* box = world.Find("Canvas/Parent Gate/Panel/Boxes/Box 1")->GetComponent<engine::Image>();
  EXPECT_NE(box->GetColor(), engine::Color::White());
  const engine::Color wrong = box->GetColor();
  Run(1.1f);
  EXPECT_NE(box->GetColor(), wrong);
  EXPECT_EQ(TextOf("Canvas/Parent Gate/Panel/Boxes/Box 1/Digit"), "");
  EXPECT_EQ(gate->CodeValues(), code);

  TypeCode(code);
  Run(1.9f);
  EXPECT_EQ(scenes.ActiveSceneName(), "Title");
  ASSERT_TRUE(RunUntilScene("Parents", 4.0f));
  Run(1.0f);

  auto* section = world.FindObjectOfType<ParentSection>();
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->SelectedPanel()->Title(), "About");
  EXPECT_FALSE(log->Contains("[RateMe] OnCreate: no store page"));
  for (const std::string tab : {"Languages", "Settings", "Privacy", "About"}) {
    ASSERT_TRUE(Tap(SECTION + "Tabs/" + tab + " Tab"));
    EXPECT_EQ(section->SelectedPanel()->Title(), tab);
  }

  // Languages: texts and the audio language follow, and the choice is kept.
  ASSERT_TRUE(Tap(SECTION + "Tabs/Languages Tab"));
  ASSERT_TRUE(Tap(SECTION + "Languages/Français"));
  EXPECT_EQ(localization->SelectedLocale().code, "fr");
  EXPECT_EQ(frontend::FrontendServices::AudioLanguage(), "fr");
  EXPECT_EQ(TextOf(SECTION + "Tabs/Settings Tab/Label"), "Réglages");
  auto border = [&](const std::string& name) {
    return world.Find(SECTION + "Languages/" + name + "/Border")
        ->GetComponent<engine::Image>()
        ->GetColor();
  };
  EXPECT_EQ(border("Français"), LanguageBtn::SELECTED_COLOUR);
  EXPECT_EQ(border("English"), engine::Color::White());
  EXPECT_EQ(settings.GetString("LOCALE"), "fr");

  // Reset asks first, in the language just chosen; the keys are the alert's while it is
  // open. Cancel (by tap or by Escape) keeps the progress; only the positive answer
  // resets, and the after-reset alert says so.
  ASSERT_TRUE(Tap(SECTION + "Tabs/About Tab"));
  const std::string question =
      localization->GetString("StringAssetTable", "parents-reset-confirm-title");
  EXPECT_NE(question, "Reset progress?");
  for (const std::string cancel : {"tap", "Escape"}) {
    SCOPED_TRACE(cancel);
    ASSERT_TRUE(Tap(SECTION + "About/Actions/Reset"));
    ASSERT_TRUE(frontend::FrontendServices::IsAlertShown());
    EXPECT_EQ(Entries("alerts", "action", "shown").back()["title"], question);
    Key("Tab");
    EXPECT_EQ(world.FindObjectOfType<KeyboardFocus>()->Focused(), nullptr);
    if (cancel == "tap") {
      ASSERT_TRUE(Tap("AlertDialog/Panel/Negative"));
    } else {
      Key("Escape");
    }
    EXPECT_FALSE(frontend::FrontendServices::IsAlertShown());
    EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 7);
    EXPECT_TRUE(settings.HasKey("SEEN_TUTORIAL"));
    EXPECT_EQ(scenes.ActiveSceneName(), "Parents");
  }
  ASSERT_TRUE(Tap(SECTION + "About/Actions/Reset"));
  ASSERT_TRUE(Tap("AlertDialog/Panel/Positive"));
  EXPECT_FALSE(settings.HasKey("KEY_TALLO_NUMBER"));
  EXPECT_FALSE(settings.HasKey("SEEN_TUTORIAL"));
  const auto alerts = Entries("alerts", "action", "shown");
  const std::string notice = localization->GetString("StringAssetTable", "rate-progress-reset");
  EXPECT_NE(notice, "Your progress has been reset.");
  EXPECT_TRUE(alerts.back()["message"].get<std::string>().starts_with(notice));
  ASSERT_TRUE(Tap("AlertDialog/Panel/Negative"));
  EXPECT_FALSE(frontend::FrontendServices::IsAlertShown());

  // The links open through the URL opener only, and only those with a page here: the
  // game's page in the software centre; no web site and no sibling app on a desktop.
  EXPECT_FALSE(world.Find(SECTION + "About/Links/Website")->ActiveSelf());
  EXPECT_FALSE(Tap(SECTION + "About/Links/Website"));
  EXPECT_FALSE(Tap(SECTION + "About/Links/Other App"));
  ASSERT_TRUE(Tap(SECTION + "About/Links/Rate"));
  const auto urls = Entries("links", "action", "open");
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0]["url"], "appstream://org.tallos.Tallos");
  EXPECT_EQ(urls[0]["result"], "opened");

  // Settings: entering sets the switches without acting; a tap acts on the audio manager.
  auto switchCalls = [&] {
    return Entries("sounds", "event", "mute").size() + Entries("sounds", "event", "unmute").size();
  };
  const size_t before = switchCalls();
  ASSERT_TRUE(Tap(SECTION + "Tabs/Settings Tab"));
  EXPECT_EQ(switchCalls(), before);
  EXPECT_FALSE(audio.IsMuted());
  auto* voice = world.Find(SECTION + "Settings/Voice/Switch")->GetComponent<engine::Slider>();
  EXPECT_EQ(voice->Value(), 1.0f);
  input.InjectTap(engine::RectTransform::ScreenCentreOf(voice->GetGameObject()) - glm::vec2(50, 0));
  Run(0.1f);
  EXPECT_EQ(Fennick::ManagerGame::MUTED_SFX_VALUE, 0);
  EXPECT_TRUE(audio.IsMuted());
  auto* music = world.Find(SECTION + "Settings/Music/Switch")->GetComponent<engine::Slider>();
  input.InjectTap(engine::RectTransform::ScreenCentreOf(music->GetGameObject()) - glm::vec2(50, 0));
  Run(0.1f);
  EXPECT_EQ(Fennick::ManagerGame::MUTED_MUSIC_VALUE, 0);
  EXPECT_TRUE(audio.ArePlaylistsMuted());
  auto* captions = world.Find(SECTION + "Settings/Captions/Switch")->GetComponent<engine::Slider>();
  input.InjectTap(engine::RectTransform::ScreenCentreOf(captions->GetGameObject()) -
                  glm::vec2(50, 0));
  Run(0.1f);
  EXPECT_EQ(settings.GetInt("COUNT_CAPTIONS", 1), 0);

  ASSERT_TRUE(Tap(SECTION + "Close"));
  ASSERT_TRUE(Tap(SECTION + "Close"));
  ASSERT_TRUE(RunUntilScene("Title", 4.0f));
  EXPECT_EQ(log->Count("[SceneManager] Loaded scene Title"), 2u);

  // After a restart the language is still French.
  StartLocalization();
  EXPECT_EQ(localization->SelectedLocale().code, "fr");
  SetUpLocalization::ApplyAudioLanguage();
  EXPECT_EQ(frontend::FrontendServices::AudioLanguage(), "fr");
}

TEST_F(FrontEndFlow, KeyboardMovesFocusPressesAndClosesTheGate) {
  Open("Title");
  Run(1.5f);
  Key("Tab");
  Key("Tab");
  Key("Return");  // the second control is the grown-ups button
  ParentGate* gate = Gate();
  ASSERT_NE(gate, nullptr);
  EXPECT_TRUE(world.Find("Canvas/Focus Ring")->ActiveSelf());
  const auto code = gate->CodeValues();
  Key(std::to_string(code[0]));
  // Digit keys go to the open gate, which stores the first one in its first box.
  EXPECT_EQ(gate->UserCode()[0], code[0]);
  Key("Escape");
  Run(0.1f);
  EXPECT_EQ(Gate(), nullptr);
  EXPECT_EQ(scenes.ActiveSceneName(), "Title");
  // Closing the gate starts the focus over, so a single Tab lands on Play.
  Key("Tab");
  Key("Return");  // Play
  ASSERT_TRUE(RunUntilScene("Loading", 3.0f));
}

// A single switch: the first press of Space on the title plays. The focus ring shows
// after a key and goes at the next pointer press.
TEST_F(FrontEndFlow, OnePressPlaysAndThePointerHidesTheRing) {
  Open("Title");
  Run(1.5f);
  Key("Space");
  ASSERT_TRUE(RunUntilScene("Loading", 3.0f));

  Open("Parents");
  Run(1.0f);
  auto* focus = world.FindObjectOfType<KeyboardFocus>();
  engine::GameObject* ring = world.Find("Canvas/Focus Ring");
  Key("Tab");
  EXPECT_TRUE(ring->ActiveSelf());
  ASSERT_TRUE(Tap(SECTION + "Tabs/Settings Tab"));
  EXPECT_FALSE(focus->RingShown());
  EXPECT_FALSE(ring->ActiveSelf());
  // The first key after the pointer only shows the ring again; it presses nothing.
  const engine::Selectable* before = focus->Focused();
  Key("Return");
  EXPECT_TRUE(ring->ActiveSelf());
  EXPECT_EQ(focus->Focused(), before);
  EXPECT_EQ(scenes.ActiveSceneName(), "Parents");
}

// Escape closes the topmost pop-up (trailer, credits, records, gate), and with none
// open the grown-ups area itself, back to the title.
TEST_F(FrontEndFlow, EscapeClosesTheTopmostPopUpElseTheArea) {
  Open("Parents");
  Run(1.0f);
  ASSERT_TRUE(Tap(SECTION + "About/Actions/Trailer"));
  Run(0.6f);
  ASSERT_TRUE(Tap("Canvas/Trailer/Panel/Buy"));
  ASSERT_NE(Gate(), nullptr);
  Key("Escape");  // the gate first
  Run(0.1f);
  EXPECT_EQ(Gate(), nullptr);
  EXPECT_NE(world.FindObjectOfType<VideoTrailer>(), nullptr);
  Key("Escape");  // then the trailer
  Run(0.5f);
  EXPECT_EQ(world.FindObjectOfType<VideoTrailer>(), nullptr);
  for (const std::string modal : {"Credits", "Records"}) {
    SCOPED_TRACE(modal);
    if (modal == "Credits") {
      ASSERT_TRUE(Tap(SECTION + "About/Actions/Credits"));
    } else {
      ASSERT_TRUE(Tap(SECTION + "Tabs/Privacy Tab"));
      ASSERT_TRUE(Tap(SECTION + "Privacy/Actions/Show Records"));
    }
    EXPECT_TRUE(world.Find("Canvas/Parents/" + modal)->ActiveSelf());
    Key("Escape");
    EXPECT_FALSE(world.Find("Canvas/Parents/" + modal)->ActiveSelf());
  }
  EXPECT_EQ(scenes.ActiveSceneName(), "Parents");
  Key("Escape");  // nothing open: the area closes
  EXPECT_TRUE(RunUntilScene("Title", 4.0f));
}

TEST_F(FrontEndFlow, BootDoesNotWaitForeverForTheLanguages) {
  localization = std::make_unique<engine::Localization>(settings);  // never initialised
  services.Provide(*localization);
  Open("Boot");
  ASSERT_TRUE(RunUntilScene("Title", 8.0f));
  EXPECT_EQ(log->Count("[SetUpLocalization] SetUp: the localization system is not ready"), 1u);
  EXPECT_EQ(audio.Language(), "en");
}

TEST_F(FrontEndFlow, LoadingWithoutATargetOpensTitleWithOneLine) {
  Open("Loading");
  ASSERT_TRUE(RunUntilScene("Title", 4.0f));
  EXPECT_EQ(log->Count("[LoadScene] Load: no scene to load next; opening Title."), 1u);
  EXPECT_EQ(log->Count("Loaded scene Title"), 1u);
}

TEST(FrontEndBoot, AudioLanguageComesFromTheExactLocaleCode) {
  // Regional and upper-case forms are not reduced to their base: es-MX and ES give en, not es, as
  // do an empty and an unknown code.
  const std::pair<const char*, const char*> cases[] = {
      {"en", "en"}, {"es", "es"},    {"fr", "fr"}, {"pt", "pt"}, {"de", "de"},
      {"ko", "ko"}, {"es-MX", "en"}, {"ES", "en"}, {"", "en"},   {"zz", "en"}};
  for (const auto& [code, language] : cases) {
    EXPECT_EQ(SetUpLocalization::GetLanguage(code), language) << code;
  }
}

}  // namespace
}  // namespace frontend_test
