#pragma once
// The credits in the grown-ups' About tab: the text of the asset file credits/CREDITS
// (everything the game ships or was made with, with each licence), read each time the
// panel opens and shown in a scrolling list. A missing file gets one log line and a
// short note in the list.

#include <string>

#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class ScrollingText;
}

class CreditsPanel : public engine::Component {
 public:
  void Fields(engine::FieldIO& io) override;

 protected:
  void OnEnable() override;

 private:
  std::string credits = "credits/CREDITS";
  engine::Ref<engine::ScrollingText> list;
};
