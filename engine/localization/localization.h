#pragma once
// The game's languages: the available locales, the selected one, and texts and asset
// references by table and key in the selected locale.
//
// Data under assets/localization/:
//   locales.json               {"locales": [{"code": "en", "name": "English"}, ...],
//                               "preload": ["StringAssetTable"]}
//   <Table>/<code>.json        a flat object, key -> text (for an asset table the text is
//                              an asset path or a font name)
// English ("en") is the fallback: a key missing in the selected locale is looked up in
// English with one warning line; a key missing there too gives the empty text.
//
// Start-up: Initialize() records what chooses the locale and the next Update() (the
// runner calls it at the start of every frame) loads the data and selects, in this order,
// the code given for the run (--locale), the code stored on the device (stored setting
// "LOCALE"), the first of the system's preferred languages that matches an available
// locale by language code, and English. An unknown code is reported with one line and
// skipped. Only a choice made through SelectLocale() is stored; the run's code is not.
//
// Tables load on first use and stay in memory. All calls come from the main thread.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"

namespace engine {

class Settings;

struct Locale {
  std::string code;  // "en", "es", "fr", "pt", "de", "ko"
  std::string name;  // in its own language: "English", "Español", ...
  friend bool operator==(const Locale&, const Locale&) = default;
};

// Where the selected locale came from (shown in the dump).
enum class LocaleSource { Default, Option, Stored, System, Selection };
std::string_view LocaleSourceName(LocaleSource source);

// What chooses the locale at start-up.
struct LocaleStartup {
  std::string option;  // the code given for this run; empty for none
  // The system's preferred languages, most preferred first ("pt-BR", "de", "fr_CA").
  std::vector<std::string> systemLanguages;
};

class Localization {
 public:
  static constexpr std::string_view SETTING_LOCALE = "LOCALE";
  static constexpr std::string_view FALLBACK_CODE = "en";
  static constexpr std::string_view STRING_TABLE = "StringAssetTable";
  static constexpr std::string_view LOCALES_FILE = "localization/locales.json";

  // English only and not initialised until Initialize() and Update() have run.
  // The selected locale is kept in (and restored from) the stored settings.
  explicit Localization(Settings& stored);
  ~Localization();
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  // Starts the initialisation; it completes in the next Update(). Later calls are ignored.
  void Initialize(LocaleStartup startup);
  // Completes a started initialisation; does nothing otherwise.
  void Update();
  // True once the start-up locale is selected (never before the first Update()).
  bool IsInitialized() const { return initialized; }

  // Valid until the locale list is loaded (at the end of the initialisation).
  const Locale& SelectedLocale() const { return available[selected]; }
  LocaleSource SelectedSource() const { return source; }
  // Selects and stores the locale with exactly this code. An unknown code logs one line
  // and changes nothing. Selecting the selected locale again raises no event.
  void SelectLocale(std::string_view code);
  const std::vector<Locale>& AvailableLocales() const { return available; }
  // The available locale with exactly this code, or null.
  const Locale* FindLocale(std::string_view code) const;
  // The available locale whose language matches a system language ("pt-BR", "PT", "pt_PT"
  // all match "pt"), or null.
  const Locale* MatchLanguage(std::string_view language) const;

  // The text of the key in the selected locale (see the fallback above).
  std::string GetString(std::string_view table, std::string_view key) const;
  // The same in a given locale code, with the same fallback.
  std::string GetString(std::string_view table, std::string_view key, std::string_view code) const;

  // Reads the locale list from a locales file's text, as Initialize does with
  // LOCALES_FILE; false (English alone kept) when the list is unusable. `where` names the
  // source in the log lines.
  bool LoadLocalesText(const std::string& text, const std::string& where);

  // A flat key -> text table.
  using Entries = std::map<std::string, std::string, std::less<>>;
  // The entries of a table file's text for locale `code`; nothing (one error line naming
  // `where`) when the text is not a JSON object. Entries that are not texts are skipped.
  static std::optional<Entries> ParseTableText(const std::string& text, std::string_view code,
                                               const std::string& where);

  // Raised with the new locale each time the selected locale changes.
  Event<const Locale&> Event_SelectedLocaleChanged;

  // Lets a subscriber that may outlive this instance check it is still there.
  std::weak_ptr<const bool> Alive() const { return alive; }

 private:
  struct Table {
    Entries entries;
    bool loaded = false;  // false: the file is missing or broken (already reported)
  };

  bool LoadLocales();
  void ChooseStartupLocale();
  void Select(size_t index, LocaleSource from);
  void Record(std::string_view event) const;
  const Table& TableFor(std::string_view table, std::string_view code) const;

  std::vector<Locale> available;
  size_t selected = 0;
  LocaleSource source = LocaleSource::Default;
  std::vector<std::string> preload;
  LocaleStartup startup;
  Settings* stored;
  bool started = false;
  bool initialized = false;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  // table -> locale code -> entries
  mutable std::map<std::string, std::map<std::string, Table, std::less<>>, std::less<>> tables;
  mutable std::set<std::string, std::less<>> warned;
};

}  // namespace engine
