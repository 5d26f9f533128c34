#pragma once
// Link buttons of the grown-ups area. ParentsOpenURL opens a fixed web address with the
// system's opener; GrownupsUIButtonLink opens one in the in-app browser (on desktop the
// system's opener stands in for it). Only web and store links are opened.

#include <string>

#include "engine/event.h"
#include "engine/object.h"

class ParentsOpenURL : public engine::Component {
 public:
  engine::Event<const std::string&> Action_OpenURL;

  void OnClickOpenURL();
  void Fields(engine::FieldIO& io) override;

 protected:
  // An empty link (no web site yet) hides the button, with one info line.
  void OnStart() override;

 private:
  std::string url;
};

namespace TL::World::Grownups {

class GrownupsUIButtonLink : public engine::Component {
 public:
  void UE_ShowURL();
  void UE_HandleBrowserClosed();
  void Fields(engine::FieldIO& io) override;

 private:
  std::string m_url;
};

}  // namespace TL::World::Grownups
