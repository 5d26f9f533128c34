#pragma once
// The audio manager's language follows the selected locale: set at boot and again
// whenever the grown-ups choose a language.

#include <string>
#include <string_view>

// The audio manager's language for a locale code, compared exactly: the six game
// languages as they are, anything else English.
std::string AudioLanguageFor(std::string_view code);

// Gives the audio manager the language of the selected locale (English while the
// localization system is not ready).
void ApplySelectedAudioLanguage();
