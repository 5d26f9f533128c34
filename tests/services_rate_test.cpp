// The rate-prompt package: its stored counters, its conditions, the store links and the
// prompt's three answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event_recorder.h"
#include "engine/links/url_opener.h"
#include "engine/log.h"
#include "engine/rate/network_status.h"
#include "engine/rate/rate_prompt.h"
#include "engine/settings.h"
#include "engine/ui/alert_dialog.h"
#include "engine/world.h"
#include "platform/linux/route_network_status.h"

namespace {

using engine::RatePrompt;
using engine::StorePlatform;

// Times in these tests are in seconds, both the moments and the spans between them.
constexpr double DAY = 86400.0;
constexpr double T0 = 1.8e9;  // a moment in 2027

// A RatePrompt here is built without arguments, so it reaches the settings, links and network only
// through the services made current in the constructor. The clock is a plain field that a test
// moves by hand. Prompts refer back to the fixture through that clock, so they must not outlive
// it.
class ServicesRateTest : public ::testing::Test {
 protected:
  ServicesRateTest() {
    services.Provide(settings);
    services.Provide(links);
    services.Provide(network);
    services.MakeRunCurrent();
    world.SetServices(services);
    // The recorder is shared by the whole process. Without this, records of earlier tests would
    // spoil the checks on the number of opened links.
    engine::EventRecorder::Clear();
  }

  // A package as a new start of the program configures it.
  void Start(RatePrompt& prompt, double now) {
    // The time must be set before Configure, which stores it as the first launch. The lambda reads
    // the field at each call, so a later change of clock reaches a prompt that is already
    // configured.
    clock = now;
    prompt.SetClock([this] { return clock; });
    prompt.Configure("market://details?id=com.example.tallos", conditions, texts, {});
  }

  // Built without a folder, so the values stay in memory and no test finds those of another.
  engine::Settings settings;
  engine::NetworkStatus network;
  engine::UrlOpener links;  // records, opens nothing
  engine::Services services;
  engine::World world;
  double clock = T0;
  // The limits behind the table below: 2 sessions, 2 events, 3 days since install, 5 minutes since
  // launch and a cool-down of one day.
  engine::RateConditions conditions{true, 2, 2, 3 * DAY, 5 * 60, DAY};
  engine::RateTexts texts{"Rate Game?", "Would you like to rate the game?", "Yes", "Maybe later",
                          "No"};
};

TEST_F(ServicesRateTest, ConditionsTable) {
  struct Case {
    const char* name;
    int sessionsBefore;  // stored before this start
    int events;
    double installedAgo;   // at the check
    double launchedAgo;    // at the check
    double lastPromptAgo;  // 0: never prompted
    bool neverAsk;
    bool internet;
    const char* unmet;  // empty: met
  };
  // Most rows break one limit and keep the others. "all met" stores 1 session and this start makes
  // it 2, while "first session" reaches only 1. For the cool-down, 3600 seconds is less than a day
  // and blocks, but two days is more and passes.
  const std::vector<Case> cases = {
      {"all met", 1, 2, 4 * DAY, 600, 0, false, true, ""},
      {"first session", 0, 2, 4 * DAY, 600, 0, false, true, "sessions"},
      {"one event", 1, 1, 4 * DAY, 600, 0, false, true, "custom events"},
      {"installed two days ago", 1, 2, 2 * DAY, 600, 0, false, true, "days since install"},
      {"just launched", 1, 2, 4 * DAY, 60, 0, false, true, "minutes since launch"},
      {"postponed an hour ago", 1, 2, 4 * DAY, 600, 3600, false, true, "cool-down"},
      {"postponed two days ago", 1, 2, 4 * DAY, 600, 2 * DAY, false, true, ""},
      {"offline", 1, 2, 4 * DAY, 600, 0, false, false, "internet"},
      {"declined before", 5, 9, 40 * DAY, 6000, 0, true, true, "never ask again"},
  };
  for (const Case& c : cases) {
    // Some rows write no last prompt and no never-ask key, so what an earlier row stored has to go
    // first.
    settings.DeleteAll();
    // The moment of the check, from which the "ago" values count back. With launchedAgo 600 and an
    // install 4 days ago, the stored first launch is 1800000600 - 345600 = 1799655000.
    const double check = T0 + c.launchedAgo;
    settings.SetInt(RatePrompt::KEY_SESSIONS, c.sessionsBefore);
    settings.SetInt(RatePrompt::KEY_EVENTS, c.events);
    settings.SetString(RatePrompt::KEY_FIRST_LAUNCH,
                       std::to_string(static_cast<long long>(check - c.installedAgo)));
    if (c.lastPromptAgo > 0) {
      settings.SetString(RatePrompt::KEY_LAST_PROMPT,
                         std::to_string(static_cast<long long>(check - c.lastPromptAgo)));
    }
    if (c.neverAsk) settings.SetInt(RatePrompt::KEY_NEVER_ASK, 1);
    network.SetAvailable(c.internet);
    RatePrompt prompt;
    // The program starts at T0 and the clock then jumps to the check, which makes the time since
    // launch exactly launchedAgo. The stored values must be in place before this call, because
    // Configure reads them.
    Start(prompt, T0);
    clock = check;
    EXPECT_EQ(prompt.ConditionsMet(), std::string(c.unmet).empty()) << c.name;
    // ConditionsMet records its outcome, so the last entry belongs to the check just made.
    const auto& last = engine::EventRecorder::Section("rate").back();
    if (*c.unmet) {
      EXPECT_EQ(last["unmet"], c.unmet) << c.name;
    }
  }
}

TEST_F(ServicesRateTest, CountsOneSessionPerStartAndRepairsBadStoredValues) {
  // A negative count is taken as 0, so this start makes it 1. A first launch that is no number is
  // replaced by the current time.
  settings.SetInt(RatePrompt::KEY_SESSIONS, -4);
  settings.SetString(RatePrompt::KEY_FIRST_LAUNCH, "yesterday");
  RatePrompt first;
  Start(first, T0);
  Start(first, T0 + 10);  // configured again in the same run: no new session
  EXPECT_EQ(first.SessionCount(), 1);
  EXPECT_EQ(first.FirstLaunchTime(), T0);
  // A new prompt on the same settings acts as a new run, so the stored count goes from 1 to 2
  // while the first launch stays at T0.
  RatePrompt second;  // the next start of the program
  Start(second, T0 + DAY);
  EXPECT_EQ(second.SessionCount(), 2);
  EXPECT_EQ(second.FirstLaunchTime(), T0);

  // A first launch 98 days ahead of the clock cannot be true. It is replaced by the current time,
  // as otherwise the days since install would be negative.
  settings.SetString(RatePrompt::KEY_FIRST_LAUNCH, std::to_string(T0 + 100 * DAY));
  RatePrompt clockSetBack;
  Start(clockSetBack, T0 + 2 * DAY);
  EXPECT_EQ(clockSetBack.FirstLaunchTime(), T0 + 2 * DAY);
}

TEST_F(ServicesRateTest, StoreLinksPerPlatform) {
  struct Case {
    StorePlatform platform;
    const char* ios;
    const char* android;
    const char* appstream;
    const char* link;
  };
  const char* ID = "org.tallos.Tallos";
  // Each platform looks only at its own id: an Android row with a valid iOS number but a bad
  // bundle still gets no link. An iOS id that already starts with "id" does not get a second one.
  // Bundles with a space, an empty part or an "&" are refused, so an id cannot add parameters to
  // the link.
  const std::vector<Case> cases = {
      {StorePlatform::Android, "123456789", "com.example.tallos", ID,
       "market://details?id=com.example.tallos"},
      {StorePlatform::Ios, "id123456789", "com.example.tallos", ID,
       "itms-apps://itunes.apple.com/app/id123456789"},
      // The desktop's software centre, never a web store page that has no such game.
      {StorePlatform::Desktop, "123456789", "com.example.tallos", ID,
       "appstream://org.tallos.Tallos"},
      {StorePlatform::Desktop, "123456789", "com.example.tallos", "", ""},
      {StorePlatform::Desktop, "", "", "org..Tallos", ""},
      // The browser build has no store at all.
      {StorePlatform::Web, "123456789", "com.example.tallos", ID, ""},
      {StorePlatform::Android, "123", "not a bundle", ID, ""},
      {StorePlatform::Android, "", "com..tallos", ID, ""},
      {StorePlatform::Android, "", "com.example.tallos&x=1", ID, ""},
      {StorePlatform::Ios, "12ab", "com.example.tallos", ID, ""},
      {StorePlatform::Ios, "", "", ID, ""},
  };
  engine::ScopedLogCapture log;
  size_t missing = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(RatePrompt::StoreLink(c.platform, c.ios, c.android, c.appstream), c.link)
        << c.android << " " << c.appstream;
    // Ends at 8: of the 11 rows, 3 have a link.
    if (!*c.link) ++missing;
    if (*c.link) {
      // An empty answer means that the opener has no objection, so each link built here is one it
      // would accept.
      EXPECT_EQ(engine::UrlOpener::CheckUrl(c.link), "") << c.link;
    }
  }
  // One info line for each platform without a page.
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Info), missing);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Warning), 0u);
}

TEST_F(ServicesRateTest, ThePromptsAnswers) {
  RatePrompt prompt;
  Start(prompt, T0);
  // ShowNow does not ask the conditions: this is a first session without events, and the dialog
  // still appears.
  prompt.ShowNow();
  engine::AlertDialog* alert = engine::AlertDialog::Top();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->Content().Title, "Rate Game?");
  EXPECT_EQ(alert->Content().Message, "Would you like to rate the game?");
  EXPECT_EQ(alert->Content().Positive.Label, "Yes");
  EXPECT_EQ(alert->Content().Negative.Label, "Maybe later");
  EXPECT_EQ(alert->Content().Neutral.Label, "No");
  alert->Answer(engine::AlertAnswer::Negative);  // postpone: asks again after a day
  EXPECT_FALSE(prompt.NeverAskAgain());
  EXPECT_EQ(prompt.LastPromptTime(), T0);

  // The clock has not moved since the postponement, so the cool-down does not hold ShowNow back
  // either. The dialog is fetched anew, as the earlier pointer belongs to an answered one.
  prompt.ShowNow();
  engine::AlertDialog::Top()->Answer(engine::AlertAnswer::Positive);
  EXPECT_TRUE(prompt.NeverAskAgain());
  const auto& opened = engine::EventRecorder::Section("links");
  // Only "Yes" opens the store; the postponement before it left no link record.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["url"], "market://details?id=com.example.tallos");

  // "Yes" has already set this key. If it stayed, the check after "No" would pass whatever that
  // answer did.
  settings.DeleteKey(RatePrompt::KEY_NEVER_ASK);
  prompt.ShowNow();
  engine::AlertDialog::Top()->Answer(engine::AlertAnswer::Neutral);  // "No"
  EXPECT_TRUE(prompt.NeverAskAgain());
  EXPECT_EQ(engine::EventRecorder::Section("links").size(), 1u);
}

TEST_F(ServicesRateTest, DebugModeShowsAtOnceAndNothingShowsUnconfigured) {
  RatePrompt prompt;
  engine::ScopedLogCapture log;
  prompt.ShowNow();
  EXPECT_EQ(engine::AlertDialog::Top(), nullptr);
  // Asking an unconfigured prompt gives false without a warning of its own; the single one comes
  // from ShowNow.
  EXPECT_FALSE(prompt.ConditionsMet());
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Warning), 1u);

  // Debug mode alone shows nothing before Configure. The dialog then comes up from within Start.
  prompt.SetDebugMode(true);
  EXPECT_EQ(engine::AlertDialog::Top(), nullptr);
  Start(prompt, T0);  // a first session, no events: only debug mode shows it
  ASSERT_NE(engine::AlertDialog::Top(), nullptr);
  EXPECT_TRUE(prompt.ConditionsMet());
  // Turning debug mode off brings the real conditions back, and one session with no events does
  // not meet them.
  prompt.SetDebugMode(false);
  EXPECT_FALSE(prompt.ConditionsMet());
}

// The route tables are passed in as text, laid out as Linux gives them in /proc/net/route and
// /proc/net/ipv6_route, so the result does not depend on the machine's own network.
TEST(ServicesNetworkStatusTest, ADefaultRouteThatIsUpMeansOnline) {
  const std::string header =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  // A default route has destination and mask zero. The lowest bit of Flags says that the route is
  // up: 0003 has it, while 0002 in v4Down does not. The second line is only the local network.
  const std::string v4Default = header +
                                "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
  const std::string v4Local =
      header + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
  const std::string v4Down =
      header + "eth0\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
  const std::string v6Default =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n";
  // The destination is all zeros here too, but the route is on lo and its flags lack the lowest
  // bit, so it must not count as online.
  const std::string v6Loopback =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
  using platform::RouteNetworkStatus;
  EXPECT_TRUE(RouteNetworkStatus::HasDefaultRoute(v4Default, ""));
  EXPECT_FALSE(RouteNetworkStatus::HasDefaultRoute(v4Local, ""));
  EXPECT_FALSE(RouteNetworkStatus::HasDefaultRoute(v4Down, ""));
  // One table with a usable default route is enough, even if the other has only local routes.
  EXPECT_TRUE(RouteNetworkStatus::HasDefaultRoute(v4Local, v6Default));
  EXPECT_FALSE(RouteNetworkStatus::HasDefaultRoute(v4Local, v6Loopback));
  EXPECT_FALSE(RouteNetworkStatus::HasDefaultRoute("", ""));
}

}  // namespace
