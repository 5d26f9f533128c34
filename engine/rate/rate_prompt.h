#pragma once
// The rate-the-app prompt: keeps its own usage counters on the device, decides from its
// conditions whether the moment to ask has come, and shows a prompt that leads to the
// game's store page.
//
// Stored settings (engine::Settings): "RATE_PROMPT_SESSIONS", "RATE_PROMPT_EVENTS",
// "RATE_PROMPT_FIRST_LAUNCH" and "RATE_PROMPT_LAST_PROMPT" (seconds since 1970, as
// text), "RATE_PROMPT_NEVER_ASK" (1 once the person rated or declined). A package
// counts one session when it is first configured.
//
// The prompt is an alert (engine/ui/alert_dialog.h) with the texts given: the rate
// button (positive) opens the store link and never asks again, the reject button (the
// third one) never asks again, the postpone button (negative, also Escape) asks again
// after the cool-down. Nothing is asked of the network: the internet condition is the
// platform's NetworkStatus answer.
//
// Recorded in the "rate" section of the event recorder: {"call": "configure" |
// "conditions" | "show" | "answer", ...}.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct RateConditions {
  bool RequireInternetConnection = true;
  int MinSessionCount = 0;
  int MinCustomEventsCount = 0;
  double DelayAfterInstallInSeconds = 0;
  double DelayAfterLaunchInSeconds = 0;
  double PostponeCooldownInSeconds = 0;
};

struct RateTexts {
  std::string Title;
  std::string Message;
  std::string RateButton;
  std::string PostponeButton;
  std::string RejectButton;
};

struct RateSettings {
  // On iOS the system's own review dialog stands in for the prompt.
  bool UseIosNativeReviewDialog = true;
};

// Desktop: a Linux desktop, whose software centre shows the game by its AppStream id.
// Web: the browser build, which has no store.
enum class StorePlatform { Android, Ios, Desktop, Web };

class RatePrompt {
 public:
  static constexpr const char* KEY_SESSIONS = "RATE_PROMPT_SESSIONS";
  static constexpr const char* KEY_EVENTS = "RATE_PROMPT_EVENTS";
  static constexpr const char* KEY_FIRST_LAUNCH = "RATE_PROMPT_FIRST_LAUNCH";
  static constexpr const char* KEY_LAST_PROMPT = "RATE_PROMPT_LAST_PROMPT";
  static constexpr const char* KEY_NEVER_ASK = "RATE_PROMPT_NEVER_ASK";

  RatePrompt();

  // The package's single shared instance.
  static RatePrompt& Instance();

  static StorePlatform RunningPlatform();
  // The store page for the platform; empty (with an info line) when its id is not valid
  // or the platform has no store.
  //   Android: market://details?id=<bundle>   iOS: itms-apps://itunes.apple.com/app/id<id>
  //   Desktop: appstream://<AppStream id>     Web: none
  static std::string StoreLink(StorePlatform platform, std::string_view iosAppStoreAppId,
                               std::string_view androidPlayStoreAppBundleId,
                               std::string_view appStreamId);

  void Configure(std::string storeLink, const RateConditions& conditions, const RateTexts& texts,
                 const RateSettings& settings);
  bool IsConfigured() const { return configured; }
  // On: the prompt shows at once (and the conditions count as met).
  void SetDebugMode(bool on);
  bool DebugMode() const { return debugMode; }

  // The prompt's texts, for a language chosen after Configure.
  void SetTexts(const RateTexts& newTexts) { texts = newTexts; }
  const RateTexts& Texts() const { return texts; }

  bool ConditionsMet();
  // Shows the prompt whatever the conditions (not before Configure).
  void ShowNow();
  void IncrementCustomEvent();

  int SessionCount() const;
  int CustomEventCount() const;
  double FirstLaunchTime() const;
  double LastPromptTime() const;
  bool NeverAskAgain() const;
  const std::string& StoreUrl() const { return storeLink; }

  // Tests: the wall clock in seconds since 1970 (default: the system clock).
  void SetClock(std::function<double()> clock) { wallClock = std::move(clock); }

 private:
  void StartSession();
  double ReadTime(const char* key) const;
  void WriteTime(const char* key, double seconds);
  // The first condition that does not hold, or empty.
  std::string UnmetCondition();

  std::string storeLink;
  RateConditions conditions;
  RateTexts texts;
  RateSettings settings;
  bool configured = false;
  bool debugMode = false;
  bool sessionStarted = false;
  double launchTime = 0;
  std::function<double()> wallClock;
};

}  // namespace engine
