#pragma once
// References that follow the selected locale: a text or an asset by table and key.
//
//   LocalizedString title{"StringAssetTable", "parents-title"};
//   title.Listen(GetServices().Localization(),
//                [this](const std::string& text) { label->SetText(text); });
//
// Listen calls the function at once and again after each change of the selected locale,
// until StopListening() or the reference's destruction (copies do not listen). Both declare their
// scene fields as {"table": ..., "key": ...}.

#include <functional>
#include <memory>
#include <string>

#include "engine/event.h"
#include "engine/fields.h"
#include "engine/localization/localization.h"

namespace engine {

// Calls a function on each change of the selected locale of a localization service, for as
// long as it lives. Safe when the service goes away first.
class LocaleChangeSubscription {
 public:
  LocaleChangeSubscription() = default;
  LocaleChangeSubscription(Localization& localization, std::function<void(const Locale&)> onChange);
  ~LocaleChangeSubscription() { Reset(); }
  LocaleChangeSubscription(const LocaleChangeSubscription&) = delete;
  LocaleChangeSubscription& operator=(const LocaleChangeSubscription&) = delete;
  LocaleChangeSubscription(LocaleChangeSubscription&& other) noexcept { *this = std::move(other); }
  LocaleChangeSubscription& operator=(LocaleChangeSubscription&& other) noexcept;

  void Reset();
  bool Active() const { return localization && !alive.expired(); }

 private:
  Localization* localization = nullptr;
  std::weak_ptr<const bool> alive;
  EventHandle handle;
};

class LocalizedString {
 public:
  LocalizedString() = default;
  LocalizedString(std::string table, std::string key)
      : Table(std::move(table)), Key(std::move(key)) {}
  // A copy refers to the same entry but does not listen.
  LocalizedString(const LocalizedString& other) : Table(other.Table), Key(other.Key) {}
  LocalizedString& operator=(const LocalizedString& other) {
    Table = other.Table;
    Key = other.Key;
    return *this;
  }

  std::string Table{Localization::STRING_TABLE};
  std::string Key;

  bool Empty() const { return Key.empty(); }
  // The text in the service's selected locale.
  std::string Get(const Localization& localization) const;
  // Replaces an earlier listener.
  void Listen(Localization& localization, std::function<void(const std::string&)> onChange);
  void StopListening() { subscription.Reset(); }

  void Fields(FieldIO& io);

 private:
  LocaleChangeSubscription subscription;
};

class LocalizedAsset {
 public:
  LocalizedAsset() = default;
  LocalizedAsset(std::string table, std::string key)
      : Table(std::move(table)), Key(std::move(key)) {}
  // A copy refers to the same entry but does not listen.
  LocalizedAsset(const LocalizedAsset& other) : Table(other.Table), Key(other.Key) {}
  LocalizedAsset& operator=(const LocalizedAsset& other) {
    Table = other.Table;
    Key = other.Key;
    return *this;
  }

  std::string Table;
  std::string Key;

  bool Empty() const { return Table.empty() || Key.empty(); }
  // The asset of the service's selected locale (empty when the table has none for the key).
  AssetRef Get(const Localization& localization) const;
  // Replaces an earlier listener.
  void Listen(Localization& localization, std::function<void(const AssetRef&)> onChange);
  void StopListening() { subscription.Reset(); }

  void Fields(FieldIO& io);

 private:
  LocaleChangeSubscription subscription;
};

}  // namespace engine
