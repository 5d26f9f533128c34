/*
 * Runs the title scene from its first fade to the change into the next scene, and answers which
 * store link fits the running platform. OnCreate copies the scene's links into statics, so other
 * components can ask for them without holding a title screen. Play and the gamepad's Start share
 * one path, which reaches the Game scene once the exit fade reports completion; the grown-ups path
 * waits for a gate's answer and changes scene without that fade. Both paths share the leaving
 * flag, so only the first to raise it goes on.
 */
#include "frontend/ui_title_screen.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/ui/alert_dialog.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_action.h"
#include "frontend/frontend_services.h"
#include "frontend/parent_gate.h"
#include "gameplay/manager_game.h"
#include "gameplay/screen_fade_transition.h"
#include "gameplay/ui_auto_animate.h"

namespace {
const engine::RegisterComponent<UITitleScreen> REGISTER{"UITitleScreen"};
const engine::RegisterUiAction<UITitleScreen> PLAY{"UITitleScreen", "OnClick_Play",
                                                   &UITitleScreen::OnClick_Play};
const engine::RegisterUiAction<UITitleScreen> PARENTS{"UITitleScreen", "OnClick_Parents",
                                                      &UITitleScreen::OnClick_Parents};
constexpr float INTRO_DELAY = 0.7f;
constexpr float EXIT_DELAY = 0.5f;
}  // namespace

namespace {
// The link getters return references, so the empty answer for the web needs a string that outlives
// the call.
const std::string NO_LINK;
}  // namespace

std::string UITitleScreen::APP_URL_IOS;
std::string UITitleScreen::APP_URL_ANDROID;
std::string UITitleScreen::APP_URL_KINDLE;
std::string UITitleScreen::APP_URL_IOS_BRINDLE;
std::string UITitleScreen::APP_URL_ANDROID_BRINDLE;
std::string UITitleScreen::APP_URL_KINDLE_BRINDLE;
std::string UITitleScreen::APP_URL_LINUX;
std::string UITitleScreen::APP_URL_LINUX_BRINDLE;

void UITitleScreen::Fields(engine::FieldIO& io) {
  io("modal", modal);
  io("fadeDuration", fadeDuration);
  io("fadeEase", fadeEase);
  io("animatedButtons", animatedButtons);
  io("audioIntro", audioIntro);
  io("urlIOS", urlIOS);
  io("urlAndroid", urlAndroid);
  io("urlKindle", urlKindle);
  io("urlIOSBrindle", urlIOSBrindle);
  io("urlAndroidBrindle", urlAndroidBrindle);
  io("urlKindleBrindle", urlKindleBrindle);
  io("urlLinux", urlLinux);
  io("urlLinuxBrindle", urlLinuxBrindle);
  io("parentGateTemplate", parentGateTemplate);
}

void UITitleScreen::State(engine::FieldIO& io) {
  io("gateOpen", parentGate.Get() != nullptr);
  io("leaving", leaving);
  io("appUrl", AppUrl());
}

// The choice is made at compile time from the target's predefined macros, so one build gives one
// answer. A target that matches none of the tests counts as Linux.
UITitleScreen::Store UITitleScreen::RunningStore() {
#if defined(__EMSCRIPTEN__)
  return Store::Web;
#elif defined(__ANDROID__)
  return Store::Android;
#elif defined(__APPLE__)
  return Store::IOS;
#else
  return Store::Linux;
#endif
}

// Returns the static itself, not a copy: a caller that keeps the reference sees the new text when
// a later OnCreate assigns the links again.
const std::string& UITitleScreen::AppUrl() {
  switch (RunningStore()) {
    case Store::IOS:
      return APP_URL_IOS;
    case Store::Kindle:
      return APP_URL_KINDLE;
    case Store::Linux:
      return APP_URL_LINUX;
    case Store::Web:
      return NO_LINK;
    case Store::Android:
      break;
  }
  // Android breaks out of the switch to reach this line, which also gives the function a return
  // value on every path.
  return APP_URL_ANDROID;
}

const std::string& UITitleScreen::AppUrlBrindle() {
  switch (RunningStore()) {
    case Store::IOS:
      return APP_URL_IOS_BRINDLE;
    case Store::Kindle:
      return APP_URL_KINDLE_BRINDLE;
    case Store::Linux:
      return APP_URL_LINUX_BRINDLE;
    case Store::Web:
      return NO_LINK;
    case Store::Android:
      break;
  }
  return APP_URL_ANDROID_BRINDLE;
}

void UITitleScreen::OpenAppUrl() {
  frontend::FrontendServices::OpenUrl("UITitleScreen", AppUrl());
}

void UITitleScreen::OpenAppUrl_Brindle() {
  frontend::FrontendServices::OpenUrl("UITitleScreen", AppUrlBrindle());
}

void UITitleScreen::OnCreate() {
  APP_URL_IOS = urlIOS;
  APP_URL_ANDROID = urlAndroid;
  APP_URL_KINDLE = urlKindle;
  APP_URL_IOS_BRINDLE = urlIOSBrindle;
  APP_URL_ANDROID_BRINDLE = urlAndroidBrindle;
  APP_URL_KINDLE_BRINDLE = urlKindleBrindle;
  APP_URL_LINUX = urlLinux;
  APP_URL_LINUX_BRINDLE = urlLinuxBrindle;
  if (engine::RectTransform* m = modal.Get()) m->GetGameObject().SetActive(true);
}

void UITitleScreen::OnStart() {
  screenFade = GetGameObject().GetComponent<Fennick::ScreenFadeTransition>();
  if (Fennick::ScreenFadeTransition* fade = screenFade.Get()) {
    // The listener is added before Enter, so a fade that completes at once is still heard.
    fade->Event_EnterComplete.AddUnique(this, &UITitleScreen::OnEnterComplete);
    fade->Enter(0.0f);
  } else {
    engine::Log::Warning("[UITitleScreen] OnStart: no ScreenFadeTransition on the object. Object=" +
                         GetTransform().Path());
  }
  frontend::FrontendServices::PlaySound(audioIntro, 1.0f, INTRO_DELAY);
}

void UITitleScreen::OnEnterComplete() {
  if (Fennick::ScreenFadeTransition* fade = screenFade.Get())
    fade->Event_EnterComplete.Remove(this, &UITitleScreen::OnEnterComplete);
  engine::Log::Info("[UITitleScreen] The title screen is shown.");
}

void UITitleScreen::OnClick_Play() {
  if (leaving) return;
  // Raised before the gate is closed and the buttons animate, so a second press or a gate answer
  // arriving meanwhile finds it set and does nothing.
  leaving = true;
  if (ParentGate* gate = parentGate.Get()) gate->OnCloseClick();
  for (auto& button : animatedButtons) {
    if (Fennick::UIAutoAnimate* a = button.Get()) a->AnimationExit();
  }
  Fennick::ScreenFadeTransition* fade = screenFade.Get();
  // Without a fade no exit event would ever come, and the screen would stay with leaving set, so
  // the scene changes at once.
  if (!fade) {
    Fennick::ManagerGame::ChangeScene(Fennick::ManagerGame::SCENES::Game);
    return;
  }
  fade->Event_ExitComplete.AddUnique(this, &UITitleScreen::OnExitComplete);
  fade->Exit(EXIT_DELAY);
}

void UITitleScreen::OnKeyDown(const std::string& key) {
  if (key == "Start" && !parentGate.Get() && !engine::AlertDialog::Top()) OnClick_Play();
}

void UITitleScreen::OnExitComplete() {
  if (Fennick::ScreenFadeTransition* fade = screenFade.Get())
    fade->Event_ExitComplete.Remove(this, &UITitleScreen::OnExitComplete);
  Fennick::ManagerGame::ChangeScene(Fennick::ManagerGame::SCENES::Game);
}

ParentGate* UITitleScreen::OpenGate() const {
  return parentGate.Get();
}

void UITitleScreen::OnClick_Parents() {
  if (leaving || parentGate.Get()) return;
  parentGate.Open(parentGateTemplate.Get(), "UITitleScreen", *this, &UITitleScreen::OnGateSuccess,
                  &UITitleScreen::OnGateClose);
}

void UITitleScreen::OnGateSuccess(bool success) {
  // Called for either answer, before success is looked at, so a failed try does not leave this
  // screen holding the gate.
  RemoveParentgate();
  if (success && !leaving) {
    leaving = true;
    Fennick::ManagerGame::ChangeScene(Fennick::ManagerGame::SCENES::Parents);
  }
}

void UITitleScreen::OnGateClose() {
  RemoveParentgate();
}

// Only lets go of the gate through the opener; unlike VideoTrailer::RemoveGate, nothing here
// destroys the gate's object.
void UITitleScreen::RemoveParentgate() {
  parentGate.Forget();
}
