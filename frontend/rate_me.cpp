/*
 * Decides at creation whether the rate prompt can be used, then offers several ways to it.
 * OnCreate sets up the shared package and turns isEnabled on once the ids and a store link are
 * present; that flag is tested before the question or the prompt appears. OnStart runs a delayed
 * ask, while CheckAndShowRatePrompt asks when the package's conditions are met. Alert texts pass
 * through one helper that picks between translated and scene strings.
 */
#include "frontend/rate_me.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/rate/rate_prompt.h"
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
  io("alertOk", alertOk);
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
  io("localizeTexts", localizeTexts);
}

void RateMe::State(engine::FieldIO& io) {
  io("isEnabled", isEnabled);
}

// An empty id counts the same as the literal placeholder.
bool RateMe::IsPlaceholder(const std::string& id) {
  return id.empty() || id == PLACEHOLDER_ID;
}

void RateMe::OnCreate() {
  engine::RatePrompt& package = engine::RatePrompt::Instance();
  package.SetDebugMode(false);
  // Both ids are needed whatever the platform: a real iOS id with a placeholder Android one still
  // leaves the prompt disabled.
  if (IsPlaceholder(iosAppStoreAppId) || IsPlaceholder(androidPlayStoreAppBundleId)) {
    engine::Log::Info(
        "[RateMe] OnCreate: the store ids are placeholders; the rate prompt stays disabled.");
    return;
  }
  engine::RateConditions conditions;
  conditions.RequireInternetConnection = true;
  conditions.MinSessionCount = minSessionCount;
  conditions.MinCustomEventsCount = MinCustomEventsCount;
  conditions.DelayAfterInstallInSeconds = 0;
  // The package takes seconds, so 5 minutes become 300.0. The factor is a double, which keeps the
  // product out of int32_t arithmetic.
  conditions.DelayAfterLaunchInSeconds = DelayAfterLaunchInMinutes * 60.0;
  conditions.PostponeCooldownInSeconds = 0;
  // The values go by position: postpone comes before reject here, the reverse of their order in
  // the class.
  const engine::RateTexts texts{title, message, rate, postpone, reject};
  engine::RateSettings settings;
  settings.UseIosNativeReviewDialog = true;
  std::string link = engine::RatePrompt::StoreLink(engine::RatePrompt::RunningPlatform(),
                                                   iosAppStoreAppId, androidPlayStoreAppBundleId);
  if (link.empty()) {
    engine::Log::Warning(
        "[RateMe] OnCreate: no store link for this platform; the rate prompt "
        "stays disabled.");
    return;
  }
  package.Configure(std::move(link), conditions, texts, settings);
  // Set last, so each early return above leaves the component disabled.
  isEnabled = true;
}

void RateMe::OnStart() {
  StartRoutine(AskAfterDelay());
}

engine::Routine RateMe::AskAfterDelay() {
  co_await engine::WaitForSeconds{initialDelayInSeconds};
  // Read after the wait, so a change to showOnStart during the delay still counts.
  if (showOnStart) ShowAlertPopup();
}

// With localizeTexts the alert speaks the selected language (the string table's rate
// texts); otherwise it shows the texts set in the scene.
std::string RateMe::Text(const std::string& value, const char* key) const {
  if (!localizeTexts) return value;
  std::string text =
      engine::Localization::Current().GetString(engine::Localization::STRING_TABLE, key);
  // An empty translation falls back to the scene's text, so the alert does not lose its wording.
  return text.empty() ? value : text;
}

void RateMe::ShowAlert(const std::string& text) {
  if (!isEnabled) return;
  // The answer can arrive after this component is gone, so the callback holds a Ref and checks it
  // instead of capturing the bare pointer.
  engine::Ref<RateMe> self = this;
  frontend::FrontendServices::ShowAlert(Text(alertTitle, "rate-alert-title"), text,
                                        Text(alertYes, "rate-alert-yes"),
                                        Text(alertNo, "rate-alert-no"), [self] {
                                          if (RateMe* me = self.Get()) me->ShowRatePopup();
                                        });
}

void RateMe::ShowAlertPopup() {
  ShowAlert(Text(alertMessage, "rate-alert-message"));
}

// The reset notice is shown even while the package is disabled (store ids still
// placeholders): then it only confirms the reset, with a single button.
void RateMe::ShowAlertPopupAfterReset() {
  const std::string notice = Text(RESET_NOTICE_ONLY, "rate-progress-reset");
  if (!isEnabled) {
    frontend::FrontendServices::ShowAlert(Text(alertTitle, "rate-alert-title"), notice,
                                          Text(alertOk, "button-ok"), {}, {});
    return;
  }
  // With the default texts and no localization this reads "Your progress has been reset.", a blank
  // line, then "Are you enjoying the game?".
  ShowAlert(notice + "\n\n" + Text(alertMessage, "rate-alert-message"));
}

void RateMe::ShowRatePopup() {
  if (!isEnabled) return;
  engine::RatePrompt::Instance().ShowNow();
}

void RateMe::CheckAndShowRatePrompt() {
  if (!isEnabled) return;
  engine::RatePrompt& package = engine::RatePrompt::Instance();
  // The check runs before the increment at the end, so this call counts only toward later ones.
  // The increment happens whether or not anything was shown.
  if (package.ConditionsMet()) {
    if (showAlertFirst) {
      ShowAlertPopup();
    } else {
      ShowRatePopup();
    }
  }
  package.IncrementCustomEvent();
}
