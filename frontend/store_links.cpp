/*
 * Hands the store links set in a scene to UITitleScreen, whose static strings serve every reader.
 * It keeps no link with the title screen object itself.
 */
#include "frontend/store_links.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "frontend/ui_title_screen.h"

namespace {
const engine::RegisterComponent<StoreLinks> REGISTER{"StoreLinks"};
}  // namespace

void StoreLinks::Fields(engine::FieldIO& io) {
  io("urlIOS", urlIOS);
  io("urlAndroid", urlAndroid);
  io("urlKindle", urlKindle);
  io("urlIOSBrindle", urlIOSBrindle);
  io("urlAndroidBrindle", urlAndroidBrindle);
  io("urlKindleBrindle", urlKindleBrindle);
  io("urlLinux", urlLinux);
  io("urlLinuxBrindle", urlLinuxBrindle);
}

void StoreLinks::OnCreate() {
  // These are plain overwrites: the component created last wins, and a field left empty blanks a
  // link that was set earlier.
  UITitleScreen::APP_URL_IOS = urlIOS;
  UITitleScreen::APP_URL_ANDROID = urlAndroid;
  UITitleScreen::APP_URL_KINDLE = urlKindle;
  UITitleScreen::APP_URL_IOS_BRINDLE = urlIOSBrindle;
  UITitleScreen::APP_URL_ANDROID_BRINDLE = urlAndroidBrindle;
  UITitleScreen::APP_URL_KINDLE_BRINDLE = urlKindleBrindle;
  UITitleScreen::APP_URL_LINUX = urlLinux;
  UITitleScreen::APP_URL_LINUX_BRINDLE = urlLinuxBrindle;
}
