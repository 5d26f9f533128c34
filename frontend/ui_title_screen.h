#pragma once
// Drives the Title scene: fades in, plays the intro sound, leads into the game when
// Play is pressed and to the grown-ups area through a gate when the grown-ups button
// is pressed. It also holds the store links of the game and of the sibling app Brindle,
// filled from the scene on creation for the store the game runs on.
//
// Keys: Return or Space on the focused button (see KeyboardFocus); Escape closes the gate;
// a gamepad's Start plays (not while the gate or an alert is open).

#include <string>
#include <vector>

#include "engine/ease.h"
#include "engine/input/pointer_handler.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "frontend/gate_opener.h"

namespace engine {
class RectTransform;
}
namespace Fennick {
class ScreenFadeTransition;
class UIAutoAnimate;
}  // namespace Fennick
class ParentGate;

class UITitleScreen : public engine::Component, public engine::KeyHandler {
 public:
  // Linux: the desktop's software centre (GNOME Software, KDE Discover) by the game's
  // AppStream id. Web: the browser build, which has no store.
  enum class Store { IOS, Android, Kindle, Linux, Web };

  static std::string APP_URL_IOS;
  static std::string APP_URL_ANDROID;
  static std::string APP_URL_KINDLE;
  static std::string APP_URL_IOS_BRINDLE;
  static std::string APP_URL_ANDROID_BRINDLE;
  static std::string APP_URL_KINDLE_BRINDLE;
  static std::string APP_URL_LINUX;
  static std::string APP_URL_LINUX_BRINDLE;

  // The store of the platform the game runs on.
  static Store RunningStore();
  // The game's and the sibling app's link for the running store; empty where there is
  // none (then the buttons that would open it are hidden).
  static const std::string& AppUrl();
  static const std::string& AppUrlBrindle();
  static void OpenAppUrl();
  static void OpenAppUrl_Brindle();

  void OnClick_Play();
  void OnClick_Parents();
  ParentGate* OpenGate() const;
  bool IsLeaving() const { return leaving; }
  void OnKeyDown(const std::string& key) override;

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void OnGateSuccess(bool success);
  void OnGateClose();
  void RemoveParentgate();
  void OnExitComplete();
  void OnEnterComplete();

  engine::Ref<engine::RectTransform> modal;
  float fadeDuration = 0.5f;
  engine::Ease fadeEase = engine::Ease::OutQuad;
  std::vector<engine::Ref<Fennick::UIAutoAnimate>> animatedButtons;
  std::string audioIntro;
  std::string urlIOS;
  std::string urlAndroid;
  std::string urlKindle;
  std::string urlIOSBrindle;
  std::string urlAndroidBrindle;
  std::string urlKindleBrindle;
  std::string urlLinux;
  std::string urlLinuxBrindle;
  engine::Ref<engine::GameObject> parentGateTemplate;
  frontend::GateOpener parentGate;
  engine::Ref<Fennick::ScreenFadeTransition> screenFade;
  bool leaving = false;
};
