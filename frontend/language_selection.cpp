/*
 * Connects a row of language buttons to the localization system. A button only reports its code;
 * the selection component looks the code up among the available locales, selects it, updates the
 * audio language and then recolours the row. The colour therefore follows a successful selection,
 * not the press itself.
 */
#include "frontend/language_selection.h"

#include "common/audio_language.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_action.h"

namespace {
const engine::RegisterComponent<LanguageBtn> REGISTER_BUTTON{"LanguageBtn"};
const engine::RegisterComponent<LanguageSelection> REGISTER_SELECTION{"LanguageSelection"};
const engine::RegisterUiAction<LanguageBtn> SELECTED{"LanguageBtn", "UE_Selected",
                                                     &LanguageBtn::UE_Selected};
}  // namespace

void LanguageBtn::Fields(engine::FieldIO& io) {
  io("_border", _border);
  io("_code", _code);
}

void LanguageBtn::OnStart() {
  // Marks the button of the locale already in use when the screen starts. The other buttons are
  // left as they are.
  if (_code == GetServices().Localization().SelectedLocale().code) SetSelectedColour(true);
}

void LanguageBtn::UE_Selected() {
  if (Event_Selected.HasSubscribers()) Event_Selected.Raise(this, _code);
}

void LanguageBtn::SetSelectedColour(bool value) {
  if (engine::Image* border = _border.Get())
    border->SetColor(value ? SELECTED_COLOUR : engine::Color::White());
}

void LanguageSelection::Fields(engine::FieldIO& io) {
  io("_languageBtns", _languageBtns);
}

void LanguageSelection::OnStart() {
  for (auto& ref : _languageBtns) {
    // Empty entries in the list are skipped here and when recolouring.
    if (LanguageBtn* button = ref.Get())
      button->Event_Selected.AddUnique(this, &LanguageSelection::OnLanguageSelected);
  }
}

void LanguageSelection::OnLanguageSelected(LanguageBtn* button, const std::string& code) {
  // With an unknown code the borders stay as they were, still marking the locale in use.
  if (!ProcessLocale(code)) return;
  // The whole row goes back to white first, so the previous choice need not be remembered.
  for (auto& ref : _languageBtns) {
    if (LanguageBtn* b = ref.Get()) b->SetSelectedColour(false);
  }
  if (button) button->SetSelectedColour(true);
}

bool LanguageSelection::ProcessLocale(const std::string& code) {
  engine::Localization& localization = GetServices().Localization();
  const engine::Locale* found = nullptr;
  for (const engine::Locale& locale : localization.AvailableLocales()) {
    engine::Log::Info("name=" + locale.name + ", code=" + locale.code);
    // The code must match exactly; a differently written code for the same language counts as not
    // found.
    if (locale.code == code) {
      found = &locale;
      break;
    }
  }
  if (!found) {
    engine::Log::Error("[LanguageSelection] ProcessLocale: Could not find locale. Locale=" + code);
    return false;
  }
  localization.SelectLocale(found->code);
  // This call is given no code, so the locale has to be selected before it.
  ApplySelectedAudioLanguage();
  return true;
}
