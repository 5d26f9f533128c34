/*
 * Controls when a grown-up is asked to rate the game and in what order the questions come.
 * OnCreate sets up the rate package and enables the component only if the running platform has a
 * store link; without one, only the reset notice can still appear. CheckAndShowRatePrompt tests
 * the package's conditions and opens either the alert, whose positive answer leads to the
 * package's prompt, or that prompt directly. The delayed question at start and the one after a
 * reset go to the alert without testing those conditions.
 */
#include "frontend/rate_me.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/rate/rate_prompt.h"
#include "engine/services.h"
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
  io("appStreamId", appStreamId);
  io("debugMode", debugMode);
  io("localizeTexts", localizeTexts);
}

void RateMe::State(engine::FieldIO& io) {
  io("isEnabled", isEnabled);
}

// The comparison is exact: an empty id and PLACEHOLDER_ID count as unset, and any other text, even
// the same word in lower case, counts as a real id.
bool RateMe::IsPlaceholder(const std::string& id) {
  return id.empty() || id == PLACEHOLDER_ID;
}

void RateMe::OnCreate() {
  engine::RatePrompt& package = engine::RatePrompt::Instance();
  package.SetDebugMode(false);
  engine::RateConditions conditions;
  conditions.RequireInternetConnection = true;
  conditions.MinSessionCount = minSessionCount;
  conditions.MinCustomEventsCount = MinCustomEventsCount;
  conditions.DelayAfterInstallInSeconds = 0;
  // The field is in minutes and the package takes seconds, so 2 becomes 120. The factor 60.0 makes
  // this a floating-point product, so a large minute count cannot overflow an integer.
  conditions.DelayAfterLaunchInSeconds = DelayAfterLaunchInMinutes * 60.0;
  conditions.PostponeCooldownInSeconds = 0;
  engine::RateSettings settings;
  settings.UseIosNativeReviewDialog = true;
  // A placeholder id is no id: the platform's link is then empty.
  auto id = [](const std::string& value) { return IsPlaceholder(value) ? std::string() : value; };
  std::string link =
      engine::RatePrompt::StoreLink(engine::RatePrompt::RunningPlatform(), id(iosAppStoreAppId),
                                    id(androidPlayStoreAppBundleId), id(appStreamId));
  // Returning here skips Configure and leaves isEnabled false, which the other methods test before
  // they use the package.
  if (link.empty()) {
    engine::Log::Info(
        "[RateMe] OnCreate: no store page for this platform; the rate prompt stays disabled.");
    return;
  }
  package.Configure(std::move(link), conditions, PromptTexts(), settings);
  // Set last, because it tells the other methods that the package has been configured.
  isEnabled = true;
}

void RateMe::OnStart() {
  StartRoutine(AskAfterDelay());
}

engine::Routine RateMe::AskAfterDelay() {
  // showOnStart is read after the wait, so a change made during the delay still counts. A disabled
  // component stays silent, because ShowAlert checks isEnabled.
  co_await engine::WaitForSeconds{initialDelayInSeconds};
  if (showOnStart) ShowAlertPopup();
}

// With localizeTexts the alert speaks the selected language (the string table's rate
// texts); otherwise it shows the texts set in the scene.
std::string RateMe::Text(const std::string& value, const char* key) const {
  if (!localizeTexts) return value;
  std::string text =
      GetServices().Localization().GetString(engine::Localization::STRING_TABLE, key);
  // An empty text from the table falls back to the scene's own, so a label is not left blank.
  return text.empty() ? value : text;
}

engine::RateTexts RateMe::PromptTexts() const {
  // The values are matched by position, with postpone before reject, unlike their order in Fields.
  // Swapping them would put the wrong wording on the two answers.
  return {Text(title, "rate-title"), Text(message, "rate-message"), Text(rate, "rate-now"),
          Text(postpone, "rate-later"), Text(reject, "rate-never")};
}

void RateMe::ShowAlert(const std::string& text) {
  if (!isEnabled) return;
  // Only the positive answer has a callback. It goes through a Ref, so nothing happens if this
  // component is gone when the answer comes.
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

// The reset notice is shown even while the package is disabled (no store page here):
// then it only confirms the reset, under the reset's own title, with a single button.
void RateMe::ShowAlertPopupAfterReset() {
  const std::string notice = Text(RESET_NOTICE_ONLY, "rate-progress-reset");
  if (!isEnabled) {
    frontend::FrontendServices::ShowAlert(Text("Reset progress", "parents-reset-progress"), notice,
                                          Text(alertOk, "button-ok"), {}, {});
    return;
  }
  // When enabled, one alert does both jobs: the notice, a blank line, then the rating question,
  // whose positive answer opens the prompt.
  ShowAlert(notice + "\n\n" + Text(alertMessage, "rate-alert-message"));
}

// The prompt speaks the language selected now, which may have changed since creation.
void RateMe::ShowRatePopup() {
  // Past this guard the prompt is shown at once; testing the conditions is left to
  // CheckAndShowRatePrompt.
  if (!isEnabled) return;
  engine::RatePrompt& package = engine::RatePrompt::Instance();
  package.SetTexts(PromptTexts());
  package.ShowNow();
}

void RateMe::CheckAndShowRatePrompt() {
  if (!isEnabled) return;
  engine::RatePrompt& package = engine::RatePrompt::Instance();
  // The conditions are tested before this visit is counted, so a visit counts only towards later
  // ones. Starting from no events with a minimum of 2, the first two visits find 0 and 1, and the
  // third is the first to find 2. The count goes up whether or not a question was shown.
  if (package.ConditionsMet()) {
    if (showAlertFirst) {
      ShowAlertPopup();
    } else {
      ShowRatePopup();
    }
  }
  package.IncrementCustomEvent();
}
