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

 private:
  std::string url = "https://www.fennick.example/";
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

// The grown-ups' privacy panel: deletes the analytics events and crash reports that
// the game keeps on the device (nothing is ever sent anywhere).
class PrivacyPanel : public engine::Component {
 public:
  void OnClick_DeleteData();
};
