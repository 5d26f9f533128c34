#pragma once
// The store links of the game and of the sibling app Brindle, for scenes that open them
// without passing the title screen first (a grown-ups area opened directly): fills the
// title screen's link statics on creation, as the title screen does from its own fields.

#include <string>

#include "engine/object.h"

class StoreLinks : public engine::Component {
 public:
  void Fields(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  std::string urlIOS;
  std::string urlAndroid;
  std::string urlKindle;
  std::string urlIOSBrindle;
  std::string urlAndroidBrindle;
  std::string urlKindleBrindle;
  std::string urlLinux;
  std::string urlLinuxBrindle;
};
