// The trailer pop-up: its hidden buy button, closing, the gate in front of the store
// link, a clip that cannot be played, and that nothing under it can be reached.
#include "frontend_test_support.h"

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/video/video_player.h"
#include "frontend/keyboard_focus.h"
#include "frontend/modal_panel.h"
#include "frontend/ui_video_player.h"
#include "frontend/video_trailer.h"

namespace frontend_test {
namespace {

// The counters belong to the fixture, so they add up over each trailer that a test opens.
class Trailer : public FrontEnd {
 protected:
  // Returns null when the tap fails or no trailer appears, so a test asserts on the result first.
  // The listeners are in place before the test's own calls can raise an event.
  VideoTrailer* OpenTrailer() {
    Open("Parents");
    Run(1.0f);
    if (!Tap("Canvas/Parents/Section/About/Actions/Trailer")) return nullptr;
    VideoTrailer* trailer = world.FindObjectOfType<VideoTrailer>();
    if (trailer) {
      trailer->Event_Closed.Add(this, [this] { ++closed; });
      trailer->Event_OpenURL.Add(this, [this] { ++openUrl; });
    }
    return trailer;
  }
  int closed = 0;
  int openUrl = 0;
};

TEST_F(Trailer, HiddenBuyButtonWaitsTwentySecondsAndCloseWorksOnce) {
  VideoTrailer* trailer = OpenTrailer();
  ASSERT_NE(trailer, nullptr);
  auto* hidden =
      world.Find("Canvas/Trailer/Panel/Video/Hidden Buy")->GetComponent<engine::Button>();
  // The two runs end on either side of the twenty-second mark: at about 19.8 s the button must
  // still be off, at about 20.2 s it must be on.
  Run(19.8f);
  EXPECT_FALSE(hidden->Interactable);
  Run(0.4f);
  EXPECT_TRUE(hidden->Interactable);
  EXPECT_TRUE(log->Contains("Enable buttons"));
  trailer->OnClick_Close();
  // No frame passes between the two calls, so the second meets a trailer that is already closing
  // but still exists. It must not raise the event again.
  trailer->OnClick_Close();
  EXPECT_EQ(closed, 1);
  Run(0.5f);
  EXPECT_EQ(world.FindObjectOfType<VideoTrailer>(), nullptr);
  EXPECT_EQ(Entries("sounds", "event", "play").back()["group"], "sfx_close_pop");
}

TEST_F(Trailer, ClosingDuringTheOpeningStillEndsItAndTakesTheGateAlong) {
  VideoTrailer* trailer = OpenTrailer();
  ASSERT_NE(trailer, nullptr);
  // Nothing has run since the trailer appeared, so this press and the close below arrive during
  // its opening. The gate exists as soon as the call returns.
  trailer->OnClick_OpenStoreLink();
  ASSERT_NE(Gate(), nullptr);
  trailer->OnClick_Close();
  Run(0.6f);
  EXPECT_EQ(world.FindObjectOfType<VideoTrailer>(), nullptr);
  EXPECT_EQ(Gate(), nullptr);
  EXPECT_EQ(closed, 1);
}

TEST_F(Trailer, SolvedGateOpensTheStoreOnceAndGoesAfterAMoment) {
  VideoTrailer* trailer = OpenTrailer();
  ASSERT_NE(trailer, nullptr);
  Run(1.0f);
  trailer->OnClick_OpenStoreLink();
  ParentGate* first = Gate();
  ASSERT_NE(first, nullptr);
  trailer->OnClick_OpenStoreLink();  // a new press replaces the gate
  // Half a second lets the replaced gate go, so Gate() finds its successor. The old pointer is
  // afterwards compared but not followed, since its object may be gone.
  Run(0.5f);
  ParentGate* gate = Gate();
  ASSERT_NE(gate, nullptr);
  EXPECT_NE(gate, first);
  for (int32_t digit : gate->CodeValues()) gate->OnClickNumber(digit);
  // The store opens within 2.1 s of the last digit while the gate is still up; by 2.6 s the gate
  // has gone and the count has not grown.
  Run(2.1f);
  EXPECT_EQ(openUrl, 1);
  EXPECT_TRUE(log->Contains("TRAILER - OPEN URL"));
  const auto urls = Entries("links", "action", "open");
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0]["url"], "appstream://org.tallos.Tallos");
  EXPECT_NE(Gate(), nullptr);
  Run(0.5f);
  EXPECT_EQ(Gate(), nullptr);
  EXPECT_EQ(openUrl, 1);
}

// With the trailer open, no key sequence and no tap reaches the About tab under it (its
// reset, credits or links); the focus moves only between the trailer's own controls,
// or a gate's opened from it.
TEST_F(Trailer, NothingUnderTheOpenTrailerCanBeFocusedPressedOrTapped) {
  const std::vector<std::vector<std::string>> sequences = {
      {"Return"},
      {"Space"},
      {"Tab", "Return"},
      {"Tab", "Tab", "Space"},
      {"Tab", "Tab", "Tab", "Tab", "Tab", "Return"},
      {"Down", "Down", "Down", "Return"},
      {"Right", "Right", "Right", "Right", "Space"},
      {"Left", "Return"},
      {"Up", "Up", "Space", "Tab", "Return"},
  };
  auto inside = [](const engine::Selectable* s, const char* root) {
    return s->GetTransform().Path().starts_with(root);
  };
  for (const auto& keys : sequences) {
    std::string name;
    for (const auto& k : keys) name += k + " ";
    SCOPED_TRACE(name);
    settings.SetInt("KEY_TALLO_NUMBER", 6);
    // Entries of the previous sequence would otherwise spoil the empty checks below.
    engine::EventRecorder::Clear();
    ASSERT_NE(OpenTrailer(), nullptr);
    Run(0.6f);
    auto* focus = world.FindObjectOfType<KeyboardFocus>();
    for (const auto& key : keys) {
      Key(key);
      if (const engine::Selectable* s = focus->Focused()) {
        EXPECT_TRUE(inside(s, "Canvas/Trailer") || inside(s, "Canvas/Parent Gate"))
            << s->GetTransform().Path();
      }
    }
    // A tap on the reset button's place lands on the trailer's dimmed background.
    if (world.FindObjectOfType<VideoTrailer>()) {
      // A sequence may have closed the trailer itself. The tap is then skipped, because it would
      // rightly reach the reset button.
      input.InjectTap(engine::RectTransform::ScreenCentreOf(
          *world.Find("Canvas/Parents/Section/About/Actions/Reset")));
      Run(0.1f);
    }
    EXPECT_TRUE(Entries("alerts", "action", "shown").empty());
    EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 6);
    EXPECT_FALSE(world.Find("Canvas/Parents/Credits")->ActiveSelf());
    EXPECT_TRUE(Entries("links", "action", "open").empty());
    EXPECT_EQ(scenes.ActiveSceneName(), "Parents");
  }
}

TEST_F(Trailer, AClipThatCannotBePlayedEndsThePlayWithALine) {
  engine::GameObject* go = world.CreateObject("Widget");
  nlohmann::json fields = {{"videoToPlayURL", "/no/such/trailer.webm"}};
  auto* widget = go->AddComponent<UIVideoPlayer>();
  engine::FieldIO io(engine::FieldIO::Mode::Read, fields, nullptr);
  widget->Fields(io);
  int completed = 0;
  widget->Event_VideoComplete.Add(this, [&completed] { ++completed; });
  widget->Play();
  Run(1.0f);
  // A clip that fails still raises the completion event, so code waiting for the end of the video
  // is not left waiting.
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(log->Contains("[UIVideoPlayer] Play: the video cannot be played."));
  EXPECT_FALSE(widget->IsPlaying());
  widget->Play();
  widget->Play();  // a new play replaces the running one
  // Of these two plays one reports, so the total is 2 and not 3, and one player component remains
  // rather than one for each play.
  Run(1.0f);
  EXPECT_EQ(completed, 2);
  EXPECT_EQ(go->GetComponents<engine::VideoPlayer>().size(), 1u);
}

}  // namespace
}  // namespace frontend_test
