#include "frontend/rate_me.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/ui/ui_action.h"
#include "frontend/frontend_services.h"

namespace {
const engine::RegisterComponent<RateMe> REGISTER{"RateMe"};
const engine::RegisterUiAction<RateMe> CHECK{"RateMe", "CheckAndShowRatePrompt",
                                             &RateMe::CheckAndShowRatePrompt};
const engine::RegisterUiAction<RateMe> ALERT{"RateMe", "ShowAlertPopup", &RateMe::ShowAlertPopup};
const engine::RegisterUiAction<RateMe> RATE{"RateMe", "ShowRatePopup", &RateMe::ShowRatePopup};
}  // namespace

bool RateMe::STATS_CLEARED = false;

void RateMe::Fields(engine::FieldIO& io) {
  io("showOnStart", showOnStart);
  io("initialDelayInSeconds", initialDelayInSeconds);
  io("showAlertFirst", showAlertFirst);
  io("clearStatistics", clearStatistics);
  io("alertTitle", alertTitle);
  io("alertMessage", alertMessage);
  io("alertYes", alertYes);
  io("alertNo", alertNo);
  io("alertLater", alertLater);
  io("minSessionCount", minSessionCount);
  io("DelayAfterLaunchInMinutes", DelayAfterLaunchInMinutes);
  io("MinCustomEventsCount", MinCustomEventsCount);
  io("title", title);
  io("message", message);
  io("rate", rate);
  io("reject", reject);
  io("postpone", postpone);
  io("iosAppStoreAppId", iosAppStoreAppId);
  io("androidPlayStoreAppBundleId", androidPlayStoreAppBundleId);
  io("debugMode", debugMode);
}

void RateMe::State(engine::FieldIO& io) {
  io("isEnabled", isEnabled);
}

bool RateMe::IsPlaceholder(const std::string& id) {
  return id.empty() || id == PLACEHOLDER_ID;
}

void RateMe::OnCreate() {
  if (IsPlaceholder(iosAppStoreAppId) || IsPlaceholder(androidPlayStoreAppBundleId)) {
    engine::Log::Info(
        "[RateMe] OnCreate: the store ids are placeholders; the rate prompt stays disabled.");
    return;
  }
  frontend::RecordFrontend("RatePrompt.Configure",
                           {{"debugMode", false},
                            {"requireInternet", true},
                            {"minSessionCount", minSessionCount},
                            {"minCustomEventsCount", MinCustomEventsCount},
                            {"delayAfterInstall", 0},
                            {"delayAfterLaunch", DelayAfterLaunchInMinutes * 60},
                            {"postponeCooldown", 0},
                            {"texts", {title, message, rate, postpone, reject}},
                            {"iosAppStoreAppId", iosAppStoreAppId},
                            {"androidPlayStoreAppBundleId", androidPlayStoreAppBundleId}});
  isEnabled = true;
}

void RateMe::OnStart() {
  StartRoutine(AskAfterDelay());
}

engine::Routine RateMe::AskAfterDelay() {
  co_await engine::WaitForSeconds{initialDelayInSeconds};
  if (showOnStart) ShowAlertPopup();
}

void RateMe::ShowAlert(const std::string& text) {
  if (!isEnabled) return;
  engine::Ref<RateMe> self = this;
  frontend::FrontendServices::ShowAlert(alertTitle, text, alertYes, alertNo, [self] {
    if (RateMe* me = self.Get()) me->ShowRatePopup();
  });
}

void RateMe::ShowAlertPopup() {
  ShowAlert(alertMessage);
}

// The reset notice is shown even while the store ids are placeholders: it tells the
// grown-up that the reset happened, and its yes button only leads on once enabled.
void RateMe::ShowAlertPopupAfterReset() {
  engine::Ref<RateMe> self = this;
  frontend::FrontendServices::ShowAlert(alertTitle, RESET_NOTICE + alertMessage, alertYes, alertNo,
                                        [self] {
                                          if (RateMe* me = self.Get()) me->ShowRatePopup();
                                        });
}

void RateMe::ShowRatePopup() {
  if (!isEnabled) return;
  frontend::RecordFrontend("RatePrompt.Show");
}

void RateMe::CheckAndShowRatePrompt() {
  if (!isEnabled) return;
  // The package's own conditions: sessions and launch delay are the package's to count;
  // here the custom events are what this component can know.
  const bool met = customEvents >= MinCustomEventsCount;
  if (met) {
    if (showAlertFirst) {
      ShowAlertPopup();
    } else {
      ShowRatePopup();
    }
  }
  ++customEvents;
  frontend::RecordFrontend("RatePrompt.IncrementCustomEvent", {{"count", customEvents}});
}
