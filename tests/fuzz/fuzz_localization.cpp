// The localization files: the same text read as a locale list and as a string table.
#include "engine/localization/localization.h"
#include "engine/settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CleanSlate slate;
  const std::string text = fuzz::Text(data, size);
  engine::Settings settings;
  engine::Localization localization{settings};
  if (localization.LoadLocalesText(text, "File=fuzz/locales.json")) {
    for (const engine::Locale& locale : localization.AvailableLocales()) {
      localization.FindLocale(locale.code);
      localization.MatchLanguage(locale.code + "-BR");
    }
    localization.SelectedLocale();
  }
  engine::Localization::ParseTableText(text, "es", "File=fuzz/StringAssetTable/es.json");
  return 0;
}
