/*
 * Lists the user's languages in SDL's order of preference, as "en-US" or plain "en" without a
 * country.
 */
#include "platform/sdl/sdl_locale.h"

#include <SDL.h>

#include <memory>

namespace platform {

std::vector<std::string> PreferredLanguages() {
  std::unique_ptr<SDL_Locale, decltype(&SDL_free)> locales(SDL_GetPreferredLocales(), SDL_free);
  std::vector<std::string> languages;
  if (!locales) return languages;
  // The array ends at an entry with a null language.
  for (const SDL_Locale* l = locales.get(); l->language; ++l) {
    std::string code = l->language;
    if (l->country && *l->country) code += std::string("-") + l->country;
    languages.push_back(std::move(code));
  }
  return languages;
}

}  // namespace platform
