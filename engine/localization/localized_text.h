#pragma once
// Keeps the Text on its object showing a localized text, following the selected locale.
//
// Scene fields: "text": {"table": "StringAssetTable", "key": "parents-tab-about"}.

#include <string>

#include "engine/localization/localized_reference.h"
#include "engine/object.h"

namespace engine {

class LocalizedText : public Component {
 public:
  LocalizedString String;

  // Shows another key of the same table at once.
  void SetKey(std::string key);

  void Fields(FieldIO& io) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show(const std::string& text);
};

}  // namespace engine
