#pragma once
// The grown-ups' privacy panel: says what the game keeps on this device, read from the
// data folder each time the panel opens (progress and settings in plain words, the
// number of analytics records with the dates of the first and last, the number of
// crash reports), lets the grown-up read the records themselves in a scrolling list,
// and deletes the analytics records and crash reports after asking (progress stays:
// About has its own button). What a delete did is shown and logged file by file.
// Nothing is ever sent anywhere.

#include <string>

#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class ScrollingText;
class Text;
}  // namespace engine
class ModalPanel;

class PrivacyPanel : public engine::Component {
 public:
  // Records shown in the list: the newest ones.
  static constexpr size_t LISTED_RECORDS = 200;

  void OnClick_DeleteData();
  void OnClick_ShowRecords();
  // Reads the data folder again and shows what it holds.
  void Refresh();
  const std::string& Summary() const { return summary; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnEnable() override;

 private:
  void DeleteKeptData();

  engine::Ref<engine::Text> keptText;
  engine::Ref<ModalPanel> recordsPanel;
  engine::Ref<engine::ScrollingText> recordsList;
  std::string summary;
};
