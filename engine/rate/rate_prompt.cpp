/*
 * Weighs stored counters and elapsed times against configured limits, and shows an alert whose
 * answers are written back to the settings. Configure has to come first: it keeps the link, texts
 * and limits, counts the session and sets launchTime, from which UnmetCondition measures the
 * launch delay. ConditionsMet only reports, while ShowNow ignores the limits, so a caller that
 * wants them respected asks the first before calling the second. Counters, times and the never-ask
 * choice are read from the settings on each query, not cached here.
 */
#include "engine/rate/rate_prompt.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/event_recorder.h"
#include "engine/links/url_opener.h"
#include "engine/log.h"
#include "engine/rate/network_status.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/text/parse_number.h"
#include "engine/ui/alert_dialog.h"

namespace engine {

namespace {

double SystemSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Accepts 1 to 12 ASCII digits, with or without a leading lower-case "id": "id123" and "123" pass,
// while a bare "id" is empty once stripped and fails.
bool IsAppStoreId(std::string_view id) {
  if (id.starts_with("id")) id.remove_prefix(2);
  if (id.empty() || id.size() > 12) return false;
  for (char c : id) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Dot-separated parts, each a letter then letters, digits or '_'; at least two parts.
bool IsBundleId(std::string_view id) {
  if (id.empty() || id.size() > 150) return false;
  int parts = 0;
  // True while a part still needs its first letter: at the beginning and after each dot. So "a..b"
  // fails at its second dot and "a.b." at the final return; "com.my_game" counts two parts and
  // passes, "game" counts one and fails.
  bool start = true;
  for (char c : id) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (c == '.') {
      if (start) return false;
      start = true;
      continue;
    }
    if (start) {
      if (!letter) return false;
      ++parts;
      start = false;
    } else if (!letter && !digit && c != '_') {
      return false;
    }
  }
  return !start && parts >= 2;
}

// Strips the same prefix that IsAppStoreId tolerates, because the link already supplies "id";
// without this "id123" would become "idid123".
std::string Digits(std::string_view id) {
  if (id.starts_with("id")) id.remove_prefix(2);
  return std::string(id);
}

}  // namespace

// Times are read through wallClock, so a test's SetClock belongs before the first Configure, which
// takes launchTime from it.
RatePrompt::RatePrompt() : wallClock(SystemSeconds) {}

RatePrompt& RatePrompt::Instance() {
  static RatePrompt instance;
  return instance;
}

StorePlatform RatePrompt::RunningPlatform() {
#if defined(__EMSCRIPTEN__)
  return StorePlatform::Web;
#elif defined(__ANDROID__)
  return StorePlatform::Android;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
  return StorePlatform::Ios;
#else
  return StorePlatform::Desktop;
#endif
}

std::string RatePrompt::StoreLink(StorePlatform platform, std::string_view iosAppStoreAppId,
                                  std::string_view androidPlayStoreAppBundleId,
                                  std::string_view appStreamId) {
  std::string link;
  // Each branch tests platform and id together, so an id goes into a link only after passing its
  // check, and a bad one leaves the link empty just as Web does.
  if (platform == StorePlatform::Android && IsBundleId(androidPlayStoreAppBundleId)) {
    link = "market://details?id=" + std::string(androidPlayStoreAppBundleId);
  } else if (platform == StorePlatform::Ios && IsAppStoreId(iosAppStoreAppId)) {
    link = "itms-apps://itunes.apple.com/app/id" + Digits(iosAppStoreAppId);
  } else if (platform == StorePlatform::Desktop && IsBundleId(appStreamId)) {
    link = "appstream://" + std::string(appStreamId);
  }
  if (link.empty()) {
    Log::Info("[RatePrompt] StoreLink: no store page for this platform. Detail=ios '" +
              std::string(iosAppStoreAppId) + "', android '" +
              std::string(androidPlayStoreAppBundleId) + "', appstream '" +
              std::string(appStreamId) + "'");
  }
  return link;
}

void RatePrompt::Configure(std::string link, const RateConditions& newConditions,
                           const RateTexts& newTexts, const RateSettings& newSettings) {
  storeLink = std::move(link);
  conditions = newConditions;
  texts = newTexts;
  settings = newSettings;
  // Must be set before the debug-mode ShowNow below, which shows nothing while it is false.
  configured = true;
  StartSession();
  EventRecorder::Record("rate", {{"call", "configure"},
                                 {"storeLink", storeLink},
                                 {"minSessions", conditions.MinSessionCount},
                                 {"minEvents", conditions.MinCustomEventsCount},
                                 {"delayAfterLaunch", conditions.DelayAfterLaunchInSeconds},
                                 {"internet", conditions.RequireInternetConnection},
                                 {"iosNativeReview", settings.UseIosNativeReviewDialog}});
  if (debugMode) ShowNow();
}

void RatePrompt::SetDebugMode(bool on) {
  debugMode = on;
  if (on && configured) ShowNow();
}

void RatePrompt::StartSession() {
  // Configure can be called again with other limits or texts; only the first call on this object
  // counts a session and sets launchTime.
  if (sessionStarted) return;
  sessionStarted = true;
  Settings& stored = Services::OfRun().Settings();
  const double now = wallClock();
  launchTime = now;
  const double first = ReadTime(KEY_FIRST_LAUNCH);
  // Missing, unreadable or in the future (a clock set back): install time is now.
  if (first <= 0 || first > now) WriteTime(KEY_FIRST_LAUNCH, now);
  // A negative stored count is taken as 0, so -3 becomes 1 here.
  stored.SetInt(KEY_SESSIONS, std::max(0, stored.GetInt(KEY_SESSIONS)) + 1);
}

// Text that does not parse as a number gives 0, which callers take as no time recorded:
// StartSession then writes a new install time, and UnmetCondition skips the cool-down.
double RatePrompt::ReadTime(const char* key) const {
  const std::string text = Services::OfRun().Settings().GetString(key);
  return ParseDecimalNumber(text, -std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::max())
      .value_or(0.0);
}

// Drops the fraction, so 1000.9 is stored as "1000" and a time just written never reads back as
// later than the clock that gave it.
void RatePrompt::WriteTime(const char* key, double seconds) {
  Services::OfRun().Settings().SetString(key, std::to_string(static_cast<long long>(seconds)));
}

int RatePrompt::SessionCount() const {
  return std::max(0, Services::OfRun().Settings().GetInt(KEY_SESSIONS));
}
int RatePrompt::CustomEventCount() const {
  return std::max(0, Services::OfRun().Settings().GetInt(KEY_EVENTS));
}
double RatePrompt::FirstLaunchTime() const {
  return ReadTime(KEY_FIRST_LAUNCH);
}
double RatePrompt::LastPromptTime() const {
  return ReadTime(KEY_LAST_PROMPT);
}
bool RatePrompt::NeverAskAgain() const {
  return Services::OfRun().Settings().GetInt(KEY_NEVER_ASK) != 0;
}

void RatePrompt::IncrementCustomEvent() {
  Services::OfRun().Settings().SetInt(KEY_EVENTS, CustomEventCount() + 1);
}

// Checks run in order and the first failure is returned. Debug mode comes before the never-ask
// choice and so overrides it, but it cannot stand in for Configure.
std::string RatePrompt::UnmetCondition() {
  if (!configured) return "not configured";
  if (debugMode) return {};
  if (NeverAskAgain()) return "never ask again";
  if (SessionCount() < conditions.MinSessionCount) return "sessions";
  if (CustomEventCount() < conditions.MinCustomEventsCount) return "custom events";
  const double now = wallClock();
  if (now - FirstLaunchTime() < conditions.DelayAfterInstallInSeconds) return "days since install";
  if (now - launchTime < conditions.DelayAfterLaunchInSeconds) return "minutes since launch";
  const double last = LastPromptTime();
  // The last > 0 test lets a first prompt through when none was ever shown. With a cool-down of
  // 600 and a prompt at 1000, a call at 1500 is refused (500 < 600) and one at 1600 passes.
  if (last > 0 && now - last < conditions.PostponeCooldownInSeconds) return "cool-down";
  if (conditions.RequireInternetConnection && !Services::OfRun().Network().IsInternetAvailable()) {
    return "internet";
  }
  return {};
}

bool RatePrompt::ConditionsMet() {
  const std::string unmet = UnmetCondition();
  nlohmann::json entry{{"call", "conditions"}, {"met", unmet.empty()}};
  if (!unmet.empty()) entry["unmet"] = unmet;
  EventRecorder::Record("rate", std::move(entry));
  return unmet.empty();
}

void RatePrompt::ShowNow() {
  if (!configured) {
    Log::Warning("[RatePrompt] ShowNow: the package is not configured; nothing shown");
    return;
  }
  // Written when the prompt is shown, not when it is answered, so the cool-down also applies if no
  // button is pressed.
  WriteTime(KEY_LAST_PROMPT, wallClock());
  EventRecorder::Record("rate", {{"call", "show"}, {"title", texts.Title}});
  auto answer = [](const char* what) {
    EventRecorder::Record("rate", {{"call", "answer"}, {"answer", what}});
  };
  AlertContent alert;
  alert.Title = texts.Title;
  alert.Message = texts.Message;
  // The link is captured by value, so the callback needs neither this object nor this call's
  // locals, and a later Configure does not change where an open prompt leads.
  alert.Positive = {texts.RateButton, [link = storeLink, answer] {
                      answer("rate");
                      // Stored before the link is opened, so the choice is kept whatever comes of
                      // opening it.
                      Services::OfRun().Settings().SetInt(KEY_NEVER_ASK, 1);
                      Services::OfRun().Links().OpenUrl(link);
                    }};
  alert.Negative = {texts.PostponeButton, [answer] { answer("postpone"); }};
  alert.Neutral = {texts.RejectButton, [answer] {
                     answer("reject");
                     Services::OfRun().Settings().SetInt(KEY_NEVER_ASK, 1);
                   }};
  AlertDialog::Show(alert);
}

}  // namespace engine
