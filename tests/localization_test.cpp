// The localization service on small assets of its own: start-up choice, lookups with
// their fallback, bad files and codes, the change event and the references that follow it.
#include "engine/localization/localization.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/event_recorder.h"
#include "engine/localization/localized_reference.h"
#include "engine/localization/localized_text.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/settings.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace {

namespace fs = std::filesystem;
using engine::LocaleSource;
using engine::Localization;
using engine::LogLevel;
using engine::ScopedLogCapture;

// Gives each test its own temporary asset root with four locales and one table, Strings, plus
// empty settings. Only the English table has "only-en", so looking that key up in another locale
// exercises the fallback to English.
class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place with a unique suffix, so the pattern has to
    // be a writable string; afterwards it holds the path of the directory that was created.
    std::string pattern = (fs::temp_directory_path() / "tallos-l10n-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    // The root belongs to the whole process, so it is read before SetRoot replaces it. TearDown
    // puts it back for whatever test runs next.
    previousRoot = engine::Resources::Root();
    engine::Resources::SetRoot(root);
    // The recorder is shared by all tests in the process. Without this, the exact count of
    // recorded events in SelectingStoresTheChoiceForTheNextStart would include those of earlier
    // tests.
    engine::EventRecorder::Clear();
    Write("localization/locales.json", R"({"locales": [
      {"code": "en", "name": "English"}, {"code": "fr", "name": "Français"},
      {"code": "pt", "name": "Português"}, {"code": "ko", "name": "한국어"}],
      "preload": ["Strings"]})");
    Write("localization/Strings/en.json",
          R"({"hello": "Hello", "only-en": "Only English", "seven": "seven"})");
    Write("localization/Strings/fr.json", R"({"hello": "Bonjour", "seven": "sept"})");
    Write("localization/Strings/pt.json", R"({"hello": "Olá", "seven": "sete"})");
    Write("localization/Strings/ko.json", R"({"hello": "안녕", "seven": "칠"})");
  }
  void TearDown() override {
    engine::Resources::SetRoot(previousRoot);
    fs::remove_all(root);
  }

  void Write(const std::string& assetPath, const std::string& text) {
    fs::create_directories((root / assetPath).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the caller starts a service that reads it. An existing file is replaced, which lets a
    // test break one of the files from SetUp.
    std::ofstream(root / assetPath, std::ios::binary) << text;
  }

  // A service that has completed its start-up.
  void Start(Localization& l10n, engine::LocaleStartup startup = {}) {
    // Initialize alone leaves the service in English and uninitialised; the following Update
    // applies the chosen locale. Tests of the state in between call the two themselves.
    l10n.Initialize(std::move(startup));
    l10n.Update();
  }

  fs::path root;
  fs::path previousRoot;
  // Services built one after another in a test share this object, which is how a restart of the
  // game is imitated.
  engine::Settings settings;  // in memory
};

TEST_F(LocalizationTest, StartupLocaleComesFromOptionStoredSystemThenEnglish) {
  struct Case {
    const char* name;
    std::string option;
    std::string stored;  // empty: nothing stored
    std::vector<std::string> system;
    std::string code;
    LocaleSource source;
    int problems;  // warning or error lines
  };
  // For the system list its own order decides: "ja-JP" has no match, "pt-BR" is reduced to "pt",
  // and "fr" is not reached although locales.json lists it before "pt". Case and an encoding
  // suffix are forgiven there, so "KO_kr.UTF-8" gives "ko", while an option must match exactly. An
  // unknown option or stored code costs one log line and the next source is tried; unknown system
  // entries cost none.
  const std::vector<Case> cases = {
      {"nothing", "", "", {}, "en", LocaleSource::Default, 0},
      {"system by language", "", "", {"ja-JP", "pt-BR", "fr"}, "pt", LocaleSource::System, 0},
      {"system other spellings", "", "", {"KO_kr.UTF-8"}, "ko", LocaleSource::System, 0},
      {"system unknown", "", "", {"C", "", "ja"}, "en", LocaleSource::Default, 0},
      {"stored over system", "", "fr", {"pt"}, "fr", LocaleSource::Stored, 0},
      {"option over stored", "ko", "fr", {"pt"}, "ko", LocaleSource::Option, 0},
      {"unknown option", "xx", "fr", {}, "fr", LocaleSource::Stored, 1},
      {"option is exact", "FR", "", {}, "en", LocaleSource::Default, 1},
      {"unknown stored", "", "zz", {"ko-KR"}, "ko", LocaleSource::System, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings outlive the loop body, so a code stored for one case would otherwise decide the
    // next.
    settings.DeleteAll();
    if (!c.stored.empty()) settings.SetString("LOCALE", c.stored);
    ScopedLogCapture log;
    Localization l10n{settings};
    Start(l10n, {c.option, c.system});
    EXPECT_TRUE(l10n.IsInitialized());
    EXPECT_EQ(l10n.SelectedLocale().code, c.code);
    EXPECT_EQ(l10n.SelectedSource(), c.source);
    EXPECT_EQ(log->CountLevel(LogLevel::Warning) + log->CountLevel(LogLevel::Error),
              static_cast<size_t>(c.problems));
    // Start-up never stores: the run's option leaves the stored choice alone.
    EXPECT_EQ(settings.GetString("LOCALE"), c.stored);
  }
}

// The first service starts with "ko" from its option over the stored "fr", then selects "pt". The
// second has no option, so it can get "pt" only from the settings.
TEST_F(LocalizationTest, SelectingStoresTheChoiceForTheNextStart) {
  settings.SetString("LOCALE", "fr");
  {
    Localization l10n{settings};
    Start(l10n, {"ko", {}});
    ASSERT_EQ(l10n.SelectedLocale().code, "ko");
    l10n.SelectLocale("pt");
    EXPECT_EQ(l10n.SelectedSource(), LocaleSource::Selection);
    EXPECT_EQ(l10n.GetString("Strings", "hello"), "Olá");
  }
  EXPECT_EQ(settings.GetString("LOCALE"), "pt");
  Localization next{settings};
  Start(next);
  EXPECT_EQ(next.SelectedLocale().code, "pt");
  EXPECT_EQ(next.SelectedSource(), LocaleSource::Stored);

  const nlohmann::json& recorded = engine::EventRecorder::Section("localization");
  // Two services wrote these: the first its start and its selection, the second its start.
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0],
            (nlohmann::json{{"event", "initialized"}, {"locale", "ko"}, {"source", "option"}}));
  EXPECT_EQ(recorded[1]["event"], "selected");
  EXPECT_EQ(recorded[1]["locale"], "pt");
  EXPECT_EQ(recorded[2]["source"], "stored");
}

TEST_F(LocalizationTest, InitialisationCompletesOnTheNextUpdate) {
  Localization l10n{settings};
  EXPECT_FALSE(l10n.IsInitialized());
  l10n.Update();  // not started: nothing to complete
  EXPECT_FALSE(l10n.IsInitialized());
  l10n.Initialize({"fr", {}});
  EXPECT_FALSE(l10n.IsInitialized());
  EXPECT_EQ(l10n.SelectedLocale().code, "en");
  EXPECT_EQ(l10n.GetString("Strings", "hello"), "Hello");  // usable meanwhile, in English
  l10n.Update();
  EXPECT_TRUE(l10n.IsInitialized());
  EXPECT_EQ(l10n.SelectedLocale().code, "fr");
  EXPECT_EQ(l10n.AvailableLocales().size(), 4u);
  // Had this start been accepted, the Update after it would move the locale from "fr" to "ko".
  l10n.Initialize({"ko", {}});  // a second start is ignored
  l10n.Update();
  EXPECT_EQ(l10n.SelectedLocale().code, "fr");
}

TEST_F(LocalizationTest, MissingKeyFallsBackToEnglishWithOneWarning) {
  Localization l10n{settings};
  Start(l10n, {"fr", {}});
  ScopedLogCapture log;
  EXPECT_EQ(l10n.GetString("Strings", "hello"), "Bonjour");
  EXPECT_EQ(l10n.GetString("Strings", "only-en"), "Only English");
  EXPECT_EQ(l10n.GetString("Strings", "only-en"), "Only English");
  EXPECT_EQ(l10n.GetString("Strings", "nowhere"), "");
  EXPECT_EQ(l10n.GetString("Strings", "nowhere"), "");
  // Five lookups leave two lines: "hello" is found in French, and the repeated lookups of
  // "only-en" and "nowhere" add nothing to the first warning for each.
  ASSERT_EQ(log->Lines().size(), 2u);
  EXPECT_EQ(log->CountLevel(LogLevel::Warning), 2u);
  const std::string& first = log->Lines()[0].text;
  EXPECT_TRUE(first.starts_with("[Localization] GetString:")) << first;
  for (const char* part : {"Table=\"Strings\"", "Key=\"only-en\"", "Locale=\"fr\""}) {
    EXPECT_NE(first.find(part), std::string::npos) << first;
  }
  EXPECT_NE(log->Lines()[1].text.find("Key=\"nowhere\""), std::string::npos);
}

TEST_F(LocalizationTest, BrokenOrMissingTableFilesAreReportedOnceAndEnglishServes) {
  Write("localization/Strings/pt.json", R"({"hello": "Olá", )");            // not JSON
  Write("localization/Strings/ko.json", R"(["hello"])");                    // not an object
  Write("localization/Other/en.json", R"({"a": "A", "b": 2, "c": null})");  // two non-texts
  Localization l10n{settings};
  Start(l10n);
  struct Case {
    std::string code;
    std::string fragment;
  };
  // An empty fragment marks the intact table. French comes last to show that two broken tables
  // before it do not disturb a good one.
  for (const Case& c :
       std::vector<Case>{{"pt", "not valid JSON"}, {"ko", "not a JSON object"}, {"fr", ""}}) {
    SCOPED_TRACE(c.code);
    ScopedLogCapture log;
    l10n.SelectLocale(c.code);
    EXPECT_EQ(l10n.GetString("Strings", "hello"), c.code == "fr" ? "Bonjour" : "Hello");
    // The English text of this key is the word "seven" itself, so for "pt" and "ko" this is the
    // fallback text and not the key echoed back.
    EXPECT_EQ(l10n.GetString("Strings", "seven"), c.code == "fr" ? "sept" : "seven");
    // Two lookups went to the broken table, yet it is reported once.
    EXPECT_EQ(log->CountLevel(LogLevel::Error), c.fragment.empty() ? 0u : 1u);
    if (!c.fragment.empty()) {
      EXPECT_TRUE(log->Contains(c.fragment));
      EXPECT_TRUE(log->Contains((fs::path("Strings") / (c.code + ".json")).string()));
    }
    EXPECT_EQ(log->CountLevel(LogLevel::Warning), 0u);  // no line per key on top
  }
  ScopedLogCapture log;
  l10n.SelectLocale("en");
  EXPECT_EQ(l10n.GetString("Other", "a"), "A");
  // Both values that are not text, 2 and null, share one line, and "a" from the same file stays
  // usable.
  EXPECT_EQ(log->Count("Keys=\"b\", \"c\""), 1u);
  EXPECT_EQ(l10n.GetString("Missing", "a"), "");
  EXPECT_TRUE(log->Contains("the table file is missing"));
  // A table name becomes part of a path, so one that climbs out of its folder is refused and the
  // lookup gives an empty text.
  EXPECT_EQ(l10n.GetString("../Strings", "hello"), "");
  EXPECT_TRUE(log->Contains("not a plain name"));
}

TEST_F(LocalizationTest, BrokenLocaleListLeavesEnglishWithOneLine) {
  // In turn: JSON cut short, valid JSON without "locales", and an empty string that stands for no
  // file at all.
  for (const char* text : {R"({"locales": [)", R"({"languages": []})", ""}) {
    SCOPED_TRACE(text);
    if (*text) {
      Write("localization/locales.json", text);
    } else {
      fs::remove(root / "localization/locales.json");
    }
    // With a good list, the stored "fr" or the system's "ko" would be chosen. Here neither is
    // available, and the stored code must not add a warning to the one error about the list.
    settings.SetString("LOCALE", "fr");
    ScopedLogCapture log;
    Localization l10n{settings};
    Start(l10n, {"", {"ko"}});
    EXPECT_TRUE(l10n.IsInitialized());
    EXPECT_EQ(l10n.SelectedLocale().code, "en");
    ASSERT_EQ(l10n.AvailableLocales().size(), 1u);
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u);
    EXPECT_EQ(log->CountLevel(LogLevel::Warning), 0u);
  }
}

TEST_F(LocalizationTest, BadLocaleEntriesAreSkippedAndEnglishIsAlwaysThere) {
  // Skipped are the second "fr", the code that is not a plain name, "de" without a name, and the
  // bare 7. The first "fr" keeps its name, and English is put in front though the file lacks it.
  Write("localization/locales.json", R"({"locales": [
    {"code": "fr", "name": "Français"}, {"code": "fr", "name": "Again"},
    {"code": "../x", "name": "Escape"}, {"code": "de"}, 7]})");
  ScopedLogCapture log;
  Localization l10n{settings};
  Start(l10n);
  ASSERT_EQ(l10n.AvailableLocales().size(), 2u);
  EXPECT_EQ(l10n.AvailableLocales()[0].code, "en");
  EXPECT_EQ(l10n.AvailableLocales()[1], (engine::Locale{"fr", "Français"}));
  EXPECT_EQ(log->CountLevel(LogLevel::Warning), 1u);  // the four skipped entries
  EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u);    // English added
}

TEST_F(LocalizationTest, UnknownCodeChangesNothing) {
  Localization l10n{settings};
  Start(l10n, {"fr", {}});
  int changes = 0;
  l10n.Event_SelectedLocaleChanged.Add([&](const engine::Locale&) { ++changes; });
  // "fr-FR" is refused here although a system locale would be reduced to its language:
  // SelectLocale takes only exact codes.
  for (const char* code : {"xx", "FR", "fr-FR", "", "../en"}) {
    ScopedLogCapture log;
    l10n.SelectLocale(code);
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u) << code;
  }
  EXPECT_EQ(l10n.SelectedLocale().code, "fr");
  EXPECT_EQ(changes, 0);
  // Neither the refused codes nor the "fr" given as the start-up option were stored.
  EXPECT_FALSE(settings.HasKey("LOCALE"));
}

TEST_F(LocalizationTest, ChangeEventIsRaisedOncePerRealChange) {
  Localization l10n{settings};
  std::vector<std::string> seen;
  // Added before the start, because the move to Korean is itself one of the changes expected
  // below.
  l10n.Event_SelectedLocaleChanged.Add(
      [&](const engine::Locale& locale) { seen.push_back(locale.code); });
  Start(l10n, {"", {"ko-KR"}});  // start-up moves from English to Korean
  l10n.SelectLocale("ko");
  l10n.SelectLocale("fr");
  l10n.SelectLocale("fr");
  l10n.SelectLocale("en");
  EXPECT_EQ(seen, (std::vector<std::string>{"ko", "fr", "en"}));

  // A service is in English before its start completes, so starting in English and selecting it
  // again are both no change.
  Localization english{settings};
  int changes = 0;
  english.Event_SelectedLocaleChanged.Add([&](const engine::Locale&) { ++changes; });
  Start(english);
  english.SelectLocale("en");
  EXPECT_EQ(changes, 0);
}

TEST_F(LocalizationTest, ReferencesFollowTheSelectedLocale) {
  Write("localization/Fonts/en.json", R"({"title": "fonts/latin.ttf"})");
  Write("localization/Fonts/ko.json", R"({"title": "fonts/hangul.ttf"})");
  // Held by pointer so that it can be destroyed while the font reference is still listening.
  auto l10n = std::make_unique<Localization>(settings);
  Start(*l10n);

  std::vector<std::string> texts;
  std::vector<std::string> assets;
  auto text = std::make_unique<engine::LocalizedString>("Strings", "hello");
  engine::LocalizedAsset font{"Fonts", "title"};
  // Listen reports the current value at once, which is why "Hello" heads the list before any
  // locale is selected.
  text->Listen(*l10n, [&](const std::string& value) { texts.push_back(value); });
  font.Listen(*l10n, [&](const engine::AssetRef& asset) { assets.push_back(asset.path); });
  engine::LocalizedString copy = *text;  // refers to the same text, does not listen
  l10n->SelectLocale("ko");
  EXPECT_EQ(copy.Get(*l10n), "안녕");
  // Destroying a reference ends its listening: the return to English adds a third font path but no
  // third text.
  text.reset();
  l10n->SelectLocale("en");
  EXPECT_EQ(texts, (std::vector<std::string>{"Hello", "안녕"}));
  EXPECT_EQ(assets,
            (std::vector<std::string>{"fonts/latin.ttf", "fonts/hangul.ttf", "fonts/latin.ttf"}));
  // The service may go first; the reference then simply stops hearing of changes.
  l10n.reset();
  font.StopListening();
}

TEST_F(LocalizationTest, LocalizedTextKeepsItsTextInTheSelectedLocale) {
  Localization l10n{settings};
  Start(l10n, {"fr", {}});
  engine::Services services;
  services.Provide(l10n);
  // Declared after the service, so the world and its components are destroyed first, while the
  // service they listen to still exists.
  engine::World world;
  world.SetServices(services);
  ScopedLogCapture log;
  engine::SceneIO::LoadSceneJson(world, nlohmann::json::parse(R"({"objects": [
    {"name": "Label", "components": [{"type": "Text"},
      {"type": "LocalizedText", "text": {"table": "Strings", "key": "hello"}}]},
    {"name": "Bare", "components": [{"type": "LocalizedText"}]}]})"),
                                 "labels");
  world.Step(1.0f / 60);
  auto* label = world.Find("Label")->GetComponent<engine::Text>();
  EXPECT_EQ(label->GetText(), "Bonjour");
  l10n.SelectLocale("ko");
  EXPECT_EQ(label->GetText(), "안녕");
  // The new key takes effect at once in the current locale, with no world step or locale change
  // between.
  world.Find("Label")->GetComponent<engine::LocalizedText>()->SetKey("seven");
  EXPECT_EQ(label->GetText(), "칠");
  world.Find("Label")->SetActive(false);
  l10n.SelectLocale("pt");
  EXPECT_EQ(label->GetText(), "칠");  // inactive: left alone
  // Enabling looks the text up afresh, so the label catches up with the "pt" chosen while it was
  // inactive, and with the key set earlier.
  world.Find("Label")->SetActive(true);
  EXPECT_EQ(label->GetText(), "sete");
  EXPECT_EQ(log->Count("[LocalizedText] OnEnable: no Text on the object. Object=Bare"), 1u);
}

}  // namespace
