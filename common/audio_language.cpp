/*
 * Maps a locale code to a voice language and hands it to the audio manager, falling back to
 * English.
 */
#include "common/audio_language.h"

#include <array>

#include "engine/audio/audio_manager.h"
#include "engine/localization/localization.h"
#include "engine/services.h"

namespace {
constexpr std::array<std::string_view, 6> AUDIO_LANGUAGES = {"en", "es", "fr", "pt", "de", "ko"};
}  // namespace

std::string AudioLanguageFor(std::string_view code) {
  for (std::string_view language : AUDIO_LANGUAGES) {
    // Exact and case-sensitive: "pt" stays "pt", while "pt-BR" or "FR" matches no entry and ends
    // as "en".
    if (language == code) return std::string(language);
  }
  return "en";
}

void ApplySelectedAudioLanguage() {
  const engine::Localization& localization = engine::Services::OfRun().Localization();
  const std::string code =
      localization.IsInitialized() ? AudioLanguageFor(localization.SelectedLocale().code) : "en";
  engine::Services::OfRun().Audio().SetLanguage(code);
}
