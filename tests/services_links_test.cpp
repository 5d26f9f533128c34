// Links: only web and store links reach the system, every request is recorded, and the
// in-app browser goes through the same opener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event_recorder.h"
#include "engine/links/in_app_browser.h"
#include "engine/links/url_opener.h"
#include "engine/log.h"
#include "engine/services.h"

namespace {

// Replaces only the last step, the launch, so the checks in OpenUrl run as they do in the game.
// What reaches `launched` has passed them.
class CountingOpener : public engine::UrlOpener {
 public:
  std::vector<std::string> launched;

 protected:
  bool Launch(const std::string& url) override {
    launched.push_back(url);
    // Answers as if the system had accepted the link, so a false from OpenUrl can only mean that
    // the link was refused.
    return true;
  }
};

TEST(ServicesLinksTest, OnlyWebAndStoreLinksAreOpened) {
  struct Case {
    std::string url;
    bool opened;
  };
  // Pairs each link with whether it may be opened. The case with an embedded zero gives its
  // length, 20 characters of address plus the zero and the "x" making 22, because a plain literal
  // would end at the zero and look like a good link.
  const std::vector<Case> cases = {
      {"https://www.example.com/privacy", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/A?b=c#d", true},
      {"market://details?id=com.example.tallos", true},
      {"itms-apps://itunes.apple.com/app/id123456789", true},
      // The software centre, by an AppStream id and nothing else.
      {"appstream://org.tallos.Tallos", true},
      {"appstream:org.tallos.Tallos", true},
      {"APPSTREAM://org.tallos.Tallos.desktop", true},
      {"appstream://", false},
      {"appstream:Tallos", false},
      {"appstream://org.tallos.Tallos?x=1", false},
      {"appstream://org.tallos.Tallos/../x", false},
      {"appstream://org..Tallos", false},
      {"appstream://.org.tallos", false},
      {"appstream://org.tallos.", false},
      {"appstream://https://example.com", false},
      {"", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"JavaScript://example.com/%0Aalert(1)", false},
      {"data:text/html,<b>hi</b>", false},
      {"example.com/page", false},
      {"/home/user/page.html", false},
      {"../page.html", false},
      {"https://", false},
      {"https:///path", false},
      {"https://@evil.example", false},
      {"https:example.com", false},
      {"market://", false},
      {"https://example.com/a b", false},
      {"https://example.com/\nSet-Cookie", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://example.com/\x7f", false},
      {"https://exämple.com", false},
      {"https://example.com\\@evil.example", false},
      {"ftp://example.com", false},
      {"mailto:someone@example.com", false},
      {"https://example.com/" + std::string(3000, 'a'), false},
  };
  CountingOpener opener;
  engine::EventRecorder::Clear();
  engine::ScopedLogCapture log;
  // Counted from the table, so a new case needs no other number changed.
  size_t refused = 0;
  for (const Case& c : cases) {
    const size_t before = opener.launched.size();
    EXPECT_EQ(opener.OpenUrl(c.url), c.opened) << c.url;
    // Checked beside the return value, since a link could be reported as refused and still be
    // launched.
    EXPECT_EQ(opener.launched.size(), before + (c.opened ? 1 : 0)) << c.url;
    if (!c.opened) ++refused;
  }
  // One warning per refused link, each on one line.
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Warning), refused);
  // Some refused links contain a newline or a zero. Written raw, a newline would let a link forge
  // a log line of its own.
  for (const auto& line : log->Lines()) {
    EXPECT_EQ(line.text.find('\n'), std::string::npos);
    EXPECT_EQ(line.text.find('\0'), std::string::npos);
  }
  const auto& links = engine::EventRecorder::Section("links");
  // Refused links are recorded as well, in the order they were asked for, so the records and the
  // cases share their indices.
  ASSERT_EQ(links.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(links[i]["result"], cases[i].opened ? "opened" : "refused") << cases[i].url;
  }
}

TEST(ServicesLinksTest, TheInAppBrowserOpensThroughTheOpenerAndRecordsClosing) {
  CountingOpener opener;
  engine::Services services;
  // The browser's functions are static and take no opener, so they find this one through the
  // services of the current run.
  services.Provide(opener);
  services.MakeRunCurrent();
  engine::EventRecorder::Clear();
  EXPECT_TRUE(engine::InAppBrowser::OpenUrl("https://www.example.com/help"));
  EXPECT_TRUE(engine::InAppBrowser::IsOpen());
  EXPECT_FALSE(engine::InAppBrowser::OpenUrl("javascript:void(0)"));
  engine::InAppBrowser::Close();
  engine::InAppBrowser::ClearCache();
  EXPECT_FALSE(engine::InAppBrowser::IsOpen());
  // The refused script link never got as far as the launch, although it is recorded below.
  EXPECT_EQ(opener.launched, std::vector<std::string>{"https://www.example.com/help"});
  const auto& links = engine::EventRecorder::Section("links");
  // The records follow the calls: the page opened, the script link refused, then the closing and
  // the clearing of the cache. Asking IsOpen leaves none.
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[0]["via"], "browser");
  EXPECT_EQ(links[1]["result"], "refused");
  EXPECT_EQ(links[2]["action"], "close");
  EXPECT_EQ(links[3]["action"], "clear-cache");
}

TEST(ServicesLinksTest, TheHeadlessOpenerRecordsRequestsButOpensNothing) {
  engine::EventRecorder::Clear();
  // The base class is used as it is here, without a launch of its own to reach the system. It
  // still answers true, so code that opens a link carries on as it would on a desktop.
  engine::UrlOpener recording;
  EXPECT_TRUE(recording.OpenUrl("https://example.com"));
  EXPECT_EQ(engine::EventRecorder::Section("links").back()["result"], "opened");
}

}  // namespace
