/*
 * Reads the list of locales, chooses one at start-up and looks up texts in JSON tables, with
 * English as the fallback. Initialize only stores the start-up data; the first Update after it
 * loads the list, settles the locale, reads the preload tables and raises the change event if the
 * locale differs from the one before. GetString goes through TableFor, which reads a table file
 * when it is first asked for and keeps the outcome, good or bad. The selection is an index into
 * `available`, so code that replaces that vector must also set the index anew.
 */
#include "engine/localization/localization.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/event_recorder.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/settings.h"

namespace engine {

namespace {

const Locale& English() {
  static const Locale ENGLISH{"en", "English"};
  return ENGLISH;
}

// Table names and locale codes become parts of file paths, so they are kept to plain
// names that cannot climb out of the localization folder.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

// Written as a JSON string, so quotes and line breaks inside a key or code are escaped and the log
// entry stays on one line.
std::string Quoted(std::string_view text) {
  return nlohmann::json(std::string(text)).dump();
}

// "<what> is not valid JSON", or what else ParseJson found wrong with it.
std::string JsonFault(const std::string& what, const std::string& why) {
  if (why.starts_with("not valid JSON")) return what + " is not valid JSON";
  return what + "'s " + why;
}

// What a table that cannot be read falls back to, for its error line.
std::string FallbackNote(std::string_view code) {
  // The fallback locale has nothing further to fall back to, so its error line does not promise
  // English.
  return code == Localization::FALLBACK_CODE ? ". " : "; using English. ";
}

// The language part of a system language: "pt" of "pt-BR", "pt_BR.UTF-8" or "PT".
std::string LanguagePart(std::string_view language) {
  // With no separator the whole text is the language. A text that starts with one, such as
  // ".UTF-8", gives an empty part, which MatchLanguage treats as no match.
  const size_t end = language.find_first_of("-_.@");
  std::string part(language.substr(0, end));
  for (char& c : part) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return part;
}

std::string TablePath(std::string_view table, std::string_view code) {
  return "localization/" + std::string(table) + "/" + std::string(code) + ".json";
}

}  // namespace

std::string_view LocaleSourceName(LocaleSource source) {
  switch (source) {
    case LocaleSource::Default:
      return "default";
    case LocaleSource::Option:
      return "option";
    case LocaleSource::Stored:
      return "stored";
    case LocaleSource::System:
      return "system";
    case LocaleSource::Selection:
      return "selection";
  }
  return "default";
}

// English is in the list from the start, so there is a locale to use before Update has read the
// file. Only a pointer to the settings is kept, so they must outlive their use here.
Localization::Localization(Settings& settings) : available{English()}, stored(&settings) {}

Localization::~Localization() {
  *alive = false;
}

// The first call wins and later ones are ignored. Nothing is read until Update.
void Localization::Initialize(LocaleStartup value) {
  if (started) return;
  started = true;
  startup = std::move(value);
}

void Localization::Update() {
  if (!started || initialized) return;
  // A copy, not a reference: LoadLocales may replace the vector that holds the selected locale,
  // and the old code is still compared at the end.
  const std::string before = SelectedLocale().code;
  // Without the list only English is known; the other sources are not worth a line each.
  if (LoadLocales()) {
    ChooseStartupLocale();
  } else {
    // A failed load leaves `available` as it was, with English at index 0.
    Select(0, LocaleSource::Default);
  }
  // Called only to fill the cache. English is read too, since GetString turns to it for keys the
  // selected locale lacks; when English is the selected one, the second call finds the table
  // already there.
  for (const std::string& table : preload) {
    TableFor(table, SelectedLocale().code);
    TableFor(table, FALLBACK_CODE);
  }
  // Set before the event is raised, so a listener that calls Update gets an immediate return.
  initialized = true;
  Record("initialized");
  // Listeners that came before (and saw English) learn of the start-up locale.
  if (SelectedLocale().code != before) Event_SelectedLocaleChanged.Raise(SelectedLocale());
}

bool Localization::LoadLocales() {
  const std::string where = "File=" + Resources::FullPath(std::string(LOCALES_FILE)).string();
  std::optional<std::string> text = Resources::TryLoadText(std::string(LOCALES_FILE));
  if (!text) {
    Log::Error("[Localization] Initialize: the locale list is missing; using English only. " +
               where);
    return false;
  }
  return LoadLocalesText(*text, where);
}

// Everything is gathered in local variables and moved into the members at the end, so a failure on
// the way leaves the current list and selection untouched.
bool Localization::LoadLocalesText(const std::string& text, const std::string& where) {
  // Any failure leaves English alone, so the game always has a language.
  auto fail = [&](const std::string& what) {
    Log::Error("[Localization] Initialize: " + what + "; using English only. " + where);
    return false;
  };
  std::string why;
  std::optional<nlohmann::json> parsed = ParseJson(text, &why);
  if (!parsed) return fail(JsonFault("the locale list", why));
  nlohmann::json& root = *parsed;
  if (!root.is_object() || !root.contains("locales") || !root["locales"].is_array()) {
    return fail("the locale list has no \"locales\" array");
  }

  std::vector<Locale> found;
  std::vector<std::string> skipped;
  for (const auto& entry : root["locales"]) {
    // The types are tested before any value is read as a string, because the JSON library throws
    // when the type is wrong.
    const bool valid = entry.is_object() && entry.contains("code") && entry["code"].is_string() &&
                       entry.contains("name") && entry["name"].is_string();
    const std::string code = valid ? entry["code"].get<std::string>() : std::string();
    // The first entry with a given code stays and later ones are skipped. Unique codes are what
    // let FindLocale stop at its first match.
    if (!valid || !IsPlainName(code) || entry["name"].get<std::string>().empty() ||
        std::any_of(found.begin(), found.end(), [&](const Locale& l) { return l.code == code; })) {
      skipped.push_back(entry.dump());
      continue;
    }
    found.push_back({code, entry["name"].get<std::string>()});
  }
  if (!skipped.empty()) {
    std::string list;
    for (const std::string& s : skipped) list += (list.empty() ? "" : ", ") + s;
    Log::Warning(
        "[Localization] Initialize: skipped locale entries without a plain code and "
        "a name, or repeated. " +
        where + ", Entries=" + list);
  }
  if (std::none_of(found.begin(), found.end(),
                   [](const Locale& l) { return l.code == FALLBACK_CODE; })) {
    Log::Error("[Localization] Initialize: the locale list has no English; added it. " + where);
    // The fallback must be in the list, because ChooseStartupLocale uses the result of looking it
    // up without a null test. An empty "locales" array therefore ends as English alone.
    found.insert(found.begin(), English());
  }

  std::vector<std::string> tableNames;
  // The preload list is optional; tables it does not name are read when a text is first asked from
  // them.
  if (root.contains("preload") && root["preload"].is_array()) {
    for (const auto& name : root["preload"]) {
      if (name.is_string() && IsPlainName(name.get<std::string>())) {
        tableNames.push_back(name.get<std::string>());
      } else {
        Log::Warning(
            "[Localization] Initialize: a preload entry is not a table name; "
            "skipped. " +
            where + ", Entry=" + name.dump());
      }
    }
  }

  // The selection so far (English before initialisation) keeps its place by code.
  const std::string selectedCode = SelectedLocale().code;
  available = std::move(found);
  preload = std::move(tableNames);
  // The old index means nothing in the new list, so the code is looked up again and the pointer
  // turned into an index. If the list is now de, en, fr and "en" was selected, `keep` points at
  // the second entry and the index becomes 1. A code that is gone gives index 0.
  const Locale* keep = FindLocale(selectedCode);
  selected = keep ? static_cast<size_t>(keep - available.data()) : 0;
  return true;
}

// Tries the run's option, the stored choice, the system languages and then the fallback, stopping
// at the first that names a listed locale. `from` is set at each try and overwritten by the next,
// so it ends up naming the source that matched. With an unknown option "xx" and a stored "de" that
// is listed, the result is "de" from Stored, after an error line for "xx".
void Localization::ChooseStartupLocale() {
  const Locale* pick = nullptr;
  LocaleSource from = LocaleSource::Default;

  if (!startup.option.empty()) {
    pick = FindLocale(startup.option);
    from = LocaleSource::Option;
    if (!pick) {
      Log::Error(
          "[Localization] Initialize: the locale given for this run is unknown; "
          "ignored. Code=" +
          Quoted(startup.option));
    }
  }
  if (!pick && stored->HasKey(SETTING_LOCALE)) {
    const std::string code = stored->GetString(SETTING_LOCALE);
    pick = FindLocale(code);
    from = LocaleSource::Stored;
    // The stored code is only passed over, not erased, so it counts again if a later list contains
    // it.
    if (!pick) {
      Log::Warning("[Localization] Initialize: the stored locale is unknown; ignored. Code=" +
                   Quoted(code));
    }
  }
  // The system's order is its preference, and the first match ends the loop. With only en and de
  // listed, "pt-BR" then "de-DE" tries "pt" without success and picks "de".
  for (size_t i = 0; !pick && i < startup.systemLanguages.size(); ++i) {
    pick = MatchLanguage(startup.systemLanguages[i]);
    from = LocaleSource::System;
  }
  if (!pick) {
    // Cannot be null: LoadLocalesText adds the fallback locale to the list when it is absent, and
    // this runs only after that succeeded.
    pick = FindLocale(FALLBACK_CODE);
    from = LocaleSource::Default;
  }
  Log::Info("[Localization] Initialize: selected " + pick->code + " (" + pick->name + "), from " +
            std::string(LocaleSourceName(from)));
  Select(static_cast<size_t>(pick - available.data()), from);
}

// Until the locale list is loaded only English is known, so another code is refused with an error
// and is not stored either.
void Localization::SelectLocale(std::string_view code) {
  const Locale* locale = FindLocale(code);
  if (!locale) {
    Log::Error("[Localization] SelectLocale: unknown locale code; nothing changed. Code=" +
               Quoted(code));
    return;
  }
  // The grown-ups' choice is kept across starts, also when it repeats the run's locale.
  stored->SetString(SETTING_LOCALE, locale->code);
  // Comparing addresses is enough, as a code appears only once in `available`. Choosing the
  // current locale again records nothing and raises no event, and the source stays what it was.
  if (locale == &SelectedLocale()) return;
  Log::Info("[Localization] SelectLocale: selected " + locale->code + " (" + locale->name + ")");
  // The switch comes before the event, so a listener that fetches its texts again already gets
  // them in the new locale.
  Select(static_cast<size_t>(locale - available.data()), LocaleSource::Selection);
  Record("selected");
  Event_SelectedLocaleChanged.Raise(SelectedLocale());
}

// Changes only the two fields. Callers record the change and raise the event themselves, which
// lets Update do both once, after the tables are read.
void Localization::Select(size_t index, LocaleSource from) {
  selected = index;
  source = from;
}

void Localization::Record(std::string_view event) const {
  EventRecorder::Record("localization", {{"event", std::string(event)},
                                         {"locale", SelectedLocale().code},
                                         {"source", std::string(LocaleSourceName(source))}});
}

// The match is exact, including case. The pointer leads into `available` and is good only until
// that list is replaced.
const Locale* Localization::FindLocale(std::string_view code) const {
  for (const Locale& locale : available) {
    if (locale.code == code) return &locale;
  }
  return nullptr;
}

// Finds only locales whose code is a bare lower-case language: "pt-BR" is looked up as "pt", so a
// listed code "pt-BR" is not chosen from a system language.
const Locale* Localization::MatchLanguage(std::string_view language) const {
  const std::string part = LanguagePart(language);
  return part.empty() ? nullptr : FindLocale(part);
}

std::string Localization::GetString(std::string_view table, std::string_view key) const {
  return GetString(table, key, SelectedLocale().code);
}

std::string Localization::GetString(std::string_view table, std::string_view key,
                                    std::string_view code) const {
  // This reference is read again after TableFor has been called for English, which may add a
  // table, so the containers behind `tables` must keep references valid across insertions.
  const Table& own = TableFor(table, code);
  // A key whose text is empty counts as found; it is returned as it is, without turning to
  // English.
  if (auto it = own.entries.find(key); it != own.entries.end()) return it->second;

  auto warnOnce = [&](const std::string& what) {
    // Table, key and locale together identify a warning, so a text fetched every frame is reported
    // once, yet the same key missing in another locale gets its own line.
    std::string id = std::string(table) + '\n' + std::string(key) + '\n' + std::string(code);
    if (!warned.insert(std::move(id)).second) return;
    Log::Warning("[Localization] GetString: " + what + ". Table=" + Quoted(table) +
                 ", Key=" + Quoted(key) + ", Locale=" + Quoted(code));
  };
  if (code != FALLBACK_CODE) {
    const Table& english = TableFor(table, FALLBACK_CODE);
    if (auto it = english.entries.find(key); it != english.entries.end()) {
      // A missing or broken file was reported once when it was read.
      if (own.loaded) warnOnce("no text for the key in this locale; using English");
      return it->second;
    }
  }
  // Reached when English lacks the key too, or was the locale asked for. The caller gets an empty
  // text.
  warnOnce("no text for the key");
  return {};
}

const Localization::Table& Localization::TableFor(std::string_view table,
                                                  std::string_view code) const {
  auto byTable = tables.find(table);
  if (byTable == tables.end()) byTable = tables.try_emplace(std::string(table)).first;
  auto& byCode = byTable->second;
  if (auto it = byCode.find(code); it != byCode.end()) return it->second;
  // The entry is made before the file is read, so every failure below leaves an empty table marked
  // as not loaded. Later calls find it and neither read the file nor log the error again.
  Table& result = byCode[std::string(code)];

  if (!IsPlainName(table) || !IsPlainName(code)) {
    Log::Error("[Localization] LoadTable: the table or locale is not a plain name. Table=" +
               Quoted(table) + ", Locale=" + Quoted(code));
    return result;
  }
  const std::string path = TablePath(table, code);
  const std::string where = "File=" + Resources::FullPath(path).string();
  std::optional<std::string> text = Resources::TryLoadText(path);
  if (!text) {
    Log::Error("[Localization] LoadTable: the table file is missing" + FallbackNote(code) + where);
    return result;
  }
  if (auto entries = ParseTableText(*text, code, where)) {
    result.entries = std::move(*entries);
    result.loaded = true;
  }
  return result;
}

// Nothing means the file was unusable, which differs from a valid but empty object. "{}" gives a
// loaded table without entries, so GetString warns when it falls back to English for a key; after
// an unusable file it falls back silently.
std::optional<Localization::Entries> Localization::ParseTableText(const std::string& text,
                                                                  std::string_view code,
                                                                  const std::string& where) {
  std::string why;
  std::optional<nlohmann::json> root = ParseJson(text, &why);
  // An unparsed file and one whose top level is not an object, such as a list, are both refused;
  // the message below tells them apart by whether `root` holds a value.
  if (!root || !root->is_object()) {
    Log::Error("[Localization] LoadTable: " +
               (root ? std::string("the table file is not a JSON object")
                     : JsonFault("the table file", why)) +
               FallbackNote(code) + where);
    return std::nullopt;
  }
  Entries entries;
  std::string skipped;
  // One bad value does not cost the whole table: {"a": "x", "b": 3} keeps "a" and names "b" in a
  // single warning after the loop.
  for (const auto& [key, value] : root->items()) {
    if (value.is_string()) {
      entries.emplace(key, value.get<std::string>());
    } else {
      skipped += (skipped.empty() ? "" : ", ") + Quoted(key);
    }
  }
  if (!skipped.empty()) {
    Log::Warning("[Localization] LoadTable: entries that are not texts were skipped. " + where +
                 ", Keys=" + skipped);
  }
  return entries;
}

}  // namespace engine
