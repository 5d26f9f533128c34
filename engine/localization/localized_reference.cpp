/*
 * Ties a table-and-key reference to the locale service's change event. Listen drops the earlier
 * subscription, hands over the current value at once, then subscribes a handler that looks the
 * value up again on each change. The subscription keeps the event handle with a weak pointer to
 * the service's alive flag, and checks that flag before touching the service to unsubscribe.
 */
#include "engine/localization/localized_reference.h"

namespace engine {

LocaleChangeSubscription::LocaleChangeSubscription(Localization& service,
                                                   std::function<void(const Locale&)> onChange) {
  localization = &service;
  alive = localization->Alive();
  handle = localization->Event_SelectedLocaleChanged.Add(std::move(onChange));
}

LocaleChangeSubscription& LocaleChangeSubscription::operator=(
    LocaleChangeSubscription&& other) noexcept {
  if (this != &other) {
    // The old handler has to go before its handle is overwritten, as nothing else could remove it
    // afterwards.
    Reset();
    localization = std::exchange(other.localization, nullptr);
    alive = std::move(other.alive);
    handle = std::exchange(other.handle, EventHandle{});
  }
  return *this;
}

void LocaleChangeSubscription::Reset() {
  // An expired flag means the event is gone with its service, so only the local fields are
  // cleared.
  if (Active()) localization->Event_SelectedLocaleChanged.Remove(handle);
  localization = nullptr;
  alive.reset();
  handle = {};
}

std::string LocalizedString::Get(const Localization& localization) const {
  if (Empty()) return {};
  return localization.GetString(Table, Key);
}

void LocalizedString::Listen(Localization& localization,
                             std::function<void(const std::string&)> onChange) {
  subscription.Reset();
  // An empty function just ends the earlier listening.
  if (!onChange) return;
  onChange(Get(localization));
  // The handler is only called by the service, so it is alive then.
  subscription = LocaleChangeSubscription(
      localization,
      [this, &localization, onChange](const Locale&) { onChange(Get(localization)); });
}

void LocalizedString::Fields(FieldIO& io) {
  io("table", Table);
  io("key", Key);
}

AssetRef LocalizedAsset::Get(const Localization& localization) const {
  if (Empty()) return {};
  return {localization.GetString(Table, Key)};
}

void LocalizedAsset::Listen(Localization& localization,
                            std::function<void(const AssetRef&)> onChange) {
  subscription.Reset();
  if (!onChange) return;
  onChange(Get(localization));
  // The handler is only called by the service, so it is alive then.
  subscription = LocaleChangeSubscription(
      localization,
      [this, &localization, onChange](const Locale&) { onChange(Get(localization)); });
}

void LocalizedAsset::Fields(FieldIO& io) {
  io("table", Table);
  io("key", Key);
}

}  // namespace engine
