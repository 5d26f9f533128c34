// The real executable picks its language from the command line, the stored setting and
// the system's languages, and shows the choice in its dump.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/sdl/sdl_locale.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program without a window for a moment under different environments, settings
// files and options, and reads the chosen locale back from its JSON dump. Each case starts from an
// emptied folder and checks both the locale and the source that supplied it. The second test calls
// PreferredLanguages in this process instead, changing the language variables and restoring them
// afterwards.
TEST(LocalizationAppTest, RunShowsTheChosenLocaleAndWhereItCameFrom) {
  struct Case {
    std::string environment;
    std::string stored;  // settings file text; empty: none
    std::string arguments;
    std::string locale;
    std::string source;
  };
  // The cases climb the order of precedence: nothing set, then the system, then a stored choice
  // over the system, then an option over both. In the last one de, ko and es are all on offer and
  // es wins.
  const std::vector<Case> cases = {
      {"LANG= LANGUAGE=", "", "", "en", "default"},
      {"LANG=de_DE.UTF-8 LANGUAGE=", "", "", "de", "system"},
      {"LANG=de_DE.UTF-8", R"({"LOCALE": "ko"})", "", "ko", "stored"},
      {"LANG=de_DE.UTF-8", R"({"LOCALE": "ko"})", "--locale es", "es", "option"},
  };
  const fs::path dir =
      fs::temp_directory_path() / ("tallos_l10n_app_" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment + " " + c.stored + " " + c.arguments);
    // Removes the previous case's settings and dump, so a run that writes no dump can't pass on an
    // old one.
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    if (!c.stored.empty()) std::ofstream(dir / "data" / "settings.json") << c.stored;
    const std::string command =
        "env " + c.environment + " " + TALLOS_EXE + " --headless --quit-after 0.1 --data-dir " +
        (dir / "data").string() + " --dump " + (dir / "dump.json").string() + " " + c.arguments +
        " > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    std::ifstream in(dir / "dump.json");
    const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(dump.is_object());
    const nlohmann::json& recorded = dump["recorded"]["localization"];
    // Start-up alone must leave exactly one entry, since no language is selected during the run.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0]["event"], "initialized");
    EXPECT_EQ(recorded[0]["locale"], c.locale);
    EXPECT_EQ(recorded[0]["source"], c.source);
    // The run's option never replaces the stored choice.
    if (!c.stored.empty()) {
      std::ifstream settings(dir / "data" / "settings.json");
      EXPECT_EQ(nlohmann::json::parse(settings, nullptr, false)["LOCALE"], "ko");
    }
  }
  fs::remove_all(dir);
}

TEST(LocalizationAppTest, SystemLanguagesComeInOrderOfPreference) {
  const char* lang = std::getenv("LANG");
  const char* language = std::getenv("LANGUAGE");
  // The values are copied before the variables change, because setenv may invalidate the text that
  // getenv returned. Afterwards the old pointers serve only to tell a variable that was unset from
  // one that was empty.
  const std::string savedLang = lang ? lang : "";
  const std::string savedLanguage = language ? language : "";
  ::setenv("LANG", "pt_BR.UTF-8", 1);
  ::setenv("LANGUAGE", "ko:fr_CA", 1);
  // LANG comes first, then the colon-separated entries of LANGUAGE. The encoding is dropped and
  // the underscore becomes a hyphen: "pt_BR.UTF-8" gives "pt-BR".
  EXPECT_EQ(platform::PreferredLanguages(), (std::vector<std::string>{"pt-BR", "ko", "fr-CA"}));
  ::setenv("LANG", "C", 1);
  ::unsetenv("LANGUAGE");
  // "C" names no language, so the list is empty rather than holding "C".
  EXPECT_TRUE(platform::PreferredLanguages().empty());
  lang ? ::setenv("LANG", savedLang.c_str(), 1) : ::unsetenv("LANG");
  language ? ::setenv("LANGUAGE", savedLanguage.c_str(), 1) : ::unsetenv("LANGUAGE");
}

}  // namespace
