/*
 * Resolves table and key pairs through the current Localization on each Get(), and ties listeners
 * to its locale-change event through a move-only subscription. The subscription keeps a raw
 * service pointer beside a weak token, and follows the pointer only while the token lives.
 */
#include "engine/localization/localized_reference.h"

namespace engine {

LocaleChangeSubscription::LocaleChangeSubscription(std::function<void(const Locale&)> onChange) {
  localization = &Localization::Current();
  alive = localization->Alive();
  handle = localization->Event_SelectedLocaleChanged.Add(std::move(onChange));
}

LocaleChangeSubscription& LocaleChangeSubscription::operator=(
    LocaleChangeSubscription&& other) noexcept {
  if (this != &other) {
    Reset();
    localization = std::exchange(other.localization, nullptr);
    alive = std::move(other.alive);
    handle = std::exchange(other.handle, EventHandle{});
  }
  return *this;
}

void LocaleChangeSubscription::Reset() {
  // Once the token has expired the service is gone and its pointer dangles, so it is only cleared.
  // A second Reset() does nothing.
  if (Active()) localization->Event_SelectedLocaleChanged.Remove(handle);
  localization = nullptr;
  alive.reset();
  handle = {};
}

std::string LocalizedString::Get() const {
  if (Empty()) return {};
  return Localization::Current().GetString(Table, Key);
}

void LocalizedString::Listen(std::function<void(const std::string&)> onChange) {
  subscription.Reset();
  if (!onChange) return;
  onChange(Get());
  // The lambda reads Table and Key when the event fires, so later edits to them need no new
  // Listen().
  subscription = LocaleChangeSubscription([this, onChange](const Locale&) { onChange(Get()); });
}

void LocalizedString::Fields(FieldIO& io) {
  io("table", Table);
  io("key", Key);
}

AssetRef LocalizedAsset::Get() const {
  if (Empty()) return {};
  return {Localization::Current().GetString(Table, Key)};
}

void LocalizedAsset::Listen(std::function<void(const AssetRef&)> onChange) {
  subscription.Reset();
  if (!onChange) return;
  onChange(Get());
  subscription = LocaleChangeSubscription([this, onChange](const Locale&) { onChange(Get()); });
}

void LocalizedAsset::Fields(FieldIO& io) {
  io("table", Table);
  io("key", Key);
}

}  // namespace engine
