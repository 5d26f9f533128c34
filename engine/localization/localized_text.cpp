/*
 * Connects a LocalizedString to the Text beside it: enabling subscribes, disabling unsubscribes,
 * and the first value and later locale changes both arrive through Show.
 */
#include "engine/localization/localized_text.h"

#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/ui/text.h"

namespace engine {

namespace {
const RegisterComponent<LocalizedText> REGISTER{"LocalizedText"};
}  // namespace

void LocalizedText::SetKey(std::string key) {
  String.Key = std::move(key);
  // While disabled only the key is stored, and OnEnable shows it later. A running listener needs
  // no new subscription, since it reads the key at each change.
  if (IsActiveAndEnabled()) Show(String.Get(GetServices().Localization()));
}

void LocalizedText::Fields(FieldIO& io) {
  io("text", String);
}

void LocalizedText::OnEnable() {
  if (!GetGameObject().GetComponent<Text>()) {
    Log::Warning("[LocalizedText] OnEnable: no Text on the object. Object=" + Name());
    return;
  }
  String.Listen(GetServices().Localization(), [this](const std::string& text) { Show(text); });
}

void LocalizedText::OnDisable() {
  String.StopListening();
}

void LocalizedText::Show(const std::string& text) {
  if (Text* target = GetGameObject().GetComponent<Text>()) target->SetText(text);
}

}  // namespace engine
