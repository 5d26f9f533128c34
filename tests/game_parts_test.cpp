// The parts of the Game scene one at a time: camera rig, figures, layout tool, roster,
// scene change, button pulse, tutorial, arrows, shape changes, languages and keys.
#include <cmath>

#include "character/localised_audio.h"
#include "character/tallo.h"
#include "engine/anim/animator.h"
#include "engine/render/camera.h"
#include "engine/scene_io.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game_test_support.h"
#include "gameplay/button_pulse.h"
#include "gameplay/count_caption.h"
#include "gameplay/item_layout_tools.h"
#include "gameplay/tutorial.h"
#include "gameplay/ui_arrows.h"
#include "tests/render/screen_check.h"

namespace {

using Fennick::Item;
using Fennick::ManagerGame;

TEST(GameItemColors, ChoosesTheColourNumberAndRowOfEachFigure) {
  // The index counts from 0, while the colour number and the row count from 1.
  struct Case {
    int tallo;
    int index;
    int color;
    int row;
  };
  // Above ten, the first ten figures take colour 10 and the rest are coloured like the smaller
  // number left over: item 16 of Tallo 17 is the seventh of the last seven, so it gets colour 7,
  // as item 6 of Tallo 7 does. Rows run on for 13 and 17 (item 10 is in row 3) but start again for
  // 19 (item 10 is in row 1). Tallo 20 keeps one colour throughout.
  const Case cases[] = {
      {1, 0, 1, 1},   {5, 4, 5, 1},   {7, 0, 1, 1},    {7, 6, 7, 2},   {9, 5, 9, 1},
      {9, 6, 9, 2},   {9, 8, 9, 2},   {13, 0, 10, 1},  {13, 9, 10, 3}, {13, 10, 3, 3},
      {13, 12, 3, 4}, {17, 10, 1, 3}, {17, 16, 7, 4},  {19, 10, 9, 1}, {19, 16, 9, 2},
      {19, 18, 9, 2}, {20, 0, 20, 1}, {20, 19, 20, 4},
  };
  for (const Case& c : cases) {
    const Item::ColorChoice choice = Item::ChooseColor(c.tallo, c.index);
    EXPECT_EQ(choice.colorNumber, c.color) << "Tallo " << c.tallo << " item " << c.index;
    EXPECT_EQ(choice.row, c.row) << "Tallo " << c.tallo << " item " << c.index;
  }
}

TEST(GameItemAlign, LaysChildrenOutInRowsAndCopesWithNoColumns) {
  engine::World world;
  engine::GameObject* holder = world.CreateObject("Targets");
  for (int i = 0; i < 7; ++i) world.CreateObject("T" + std::to_string(i), &holder->GetTransform());
  auto* align = holder->AddComponent<Fennick::ItemAlign>();
  align->cols = 3;
  align->spacing = {1.5f, -1.2f};
  align->Align();
  // Children fill a row before the next begins, and the negative y spacing sends rows downwards.
  // Child 4 with three columns is in row 1, column 1, which gives (1 * 1.5, 1 * -1.2).
  const glm::vec3 expected[] = {{0, 0, 0},        {1.5f, 0, 0},  {3, 0, 0},    {0, -1.2f, 0},
                                {1.5f, -1.2f, 0}, {3, -1.2f, 0}, {0, -2.4f, 0}};
  for (int i = 0; i < 7; ++i) {
    const glm::vec3 p = holder->GetTransform().GetChild(static_cast<size_t>(i))->LocalPosition();
    EXPECT_NEAR(glm::distance(p, expected[i]), 0.0f, 1e-5f) << i;
  }
  // No columns means one endless row, not a division by zero: child 6 lands at 6 * 1.5 = 9 with y
  // at 0. Aligning again replaces the old positions and does not add to them.
  align->cols = 0;
  align->Align();
  EXPECT_NEAR(holder->GetTransform().GetChild(6)->LocalPosition().x, 9.0f, 1e-5f);
  EXPECT_NEAR(holder->GetTransform().GetChild(6)->LocalPosition().y, 0.0f, 1e-5f);
}

class GameParts : public game_test::GameScene {};

TEST_F(GameParts, CameraReportsOnlyItsLatestMoveAndShiftsTheTalloAQuarterAcross) {
  settings.SetInt("KEY_TALLO_NUMBER", 5);
  Start();
  int completed = 0;
  int shifted = 0;
  camera->Event_MoveComplete.Add(this, [&] { ++completed; });
  camera->Event_MoveToPanelComplete.Add(this, [&] { ++shifted; });
  engine::Transform& cam = world.Find("Main Camera")->GetTransform();
  const glm::vec3 before = cam.Position();
  // With true as the last argument the camera jumps within the call. It takes x from the target
  // and keeps its own y and z, which is why the two 9s leave no trace.
  camera->Move({40, 9, 9}, ManagerGame::TALLO_NUMBER(), true);
  EXPECT_EQ(cam.Position(), glm::vec3(40, before.y, before.z));
  Run(0.1f);
  EXPECT_EQ(completed, 0);
  // A glide that is overtaken never reports, even though it would still be current.
  camera->Move({60, 0, 0}, ManagerGame::TALLO_NUMBER(), false);
  Run(0.5f);
  camera->Move({80, 0, 0}, ManagerGame::TALLO_NUMBER(), false);
  Run(3.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_NEAR(cam.Position().x, 80.0f, 1e-3f);
  // This glide arrives undisturbed, but it carries a number that is not the current Tallo's, so
  // its arrival is not reported and the count stays at 1.
  camera->Move({100, 0, 0}, ManagerGame::TALLO_NUMBER() + 1, false);
  Run(3.0f);
  EXPECT_EQ(completed, 1);
  // The shift leaves what was in the middle a quarter of the way across.
  engine::Camera* view = camera->Camera();
  // What the view's centre line meets on the row's plane.
  const glm::vec3 forward = cam.Forward();
  // Follows the view direction until z is 0. From z = -10 with a forward z of 1 the factor is 10,
  // and -10 + 10 * 1 = 0. The point is taken before the shift, so that its new place in the view
  // can be measured after it.
  const glm::vec3 middle = cam.Position() + forward * (-cam.Position().z / forward.z);
  camera->MoveToCharacterOffset();
  Run(2.0f);
  EXPECT_EQ(shifted, 1);
  EXPECT_NEAR(view->WorldToViewportPoint(middle).x, 0.25f, 1e-3f);
  // The listeners hold references to this test's local counters, and the camera rig outlives them,
  // so both are removed before the test returns.
  camera->Event_MoveComplete.Remove(this);
  camera->Event_MoveToPanelComplete.Remove(this);
}

TEST_F(GameParts, RosterLooksUpNumbersWithClearLinesAndCelebrationsTakeTurns) {
  Start();
  log->Clear();
  // A number past the end gives null and two lines, one from each level of the lookup. Zero also
  // gives null, but with a single line.
  EXPECT_EQ(builder->GetTallo(21), nullptr);
  EXPECT_EQ(log->Count("[TalloBuilds] GetTallo: number=21 is greater than tallos count=20"), 1u);
  EXPECT_EQ(log->Count("[Tallo Builder] GetTallo: number doesn not exist. Number=21"), 1u);
  log->Clear();
  EXPECT_EQ(builder->GetTallo(0), nullptr);
  EXPECT_EQ(log->Lines().size(), 1u);
  // The index is static and keeps its value from earlier celebrations, so it is set to 0 to give
  // the sequence a known start.
  Fennick::TalloController::ANIMATION_CELEBRATION_INDEX = 0;
  std::vector<int> values;
  for (int i = 0; i < 7; ++i) {
    // Tallos 9 and 4 alternate, yet the values run on without repeating: the turn is shared and
    // not kept by each Tallo. After 5 it wraps, so the seventh celebration is 0 again.
    Fennick::TalloController* tallo = Tallo(i % 2 ? 4 : 9);
    tallo->PlayAnimationCelebration(0.0f);
    values.push_back(tallo->GetTallo()->GetBodyAnimator().Animator()->GetInteger("intCelebration"));
  }
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
  Tallo(5)->Glow(3);
  EXPECT_EQ(Tallo(5)->LitCubes(), 3);
  // A negative count has to be survived without harm; the check that follows the next call covers
  // the other end, where 9 is cut to the five cubes this Tallo has.
  Tallo(5)->Glow(-1);
  Tallo(5)->ResetGlow();
  Tallo(5)->Glow(9);
  EXPECT_EQ(Tallo(5)->LitCubes(), 5);
  Tallo(5)->ResetGlow();
  EXPECT_EQ(Tallo(5)->LitCubes(), 0);
}

TEST_F(GameParts, ATalloWithoutItsVoiceLogsOnceAndStaysSilent) {
  settings.SetInt("SEEN_TUTORIAL", 1);
  settings.SetInt("KEY_TALLO_NUMBER", 2);
  ASSERT_TRUE(scenes.LoadSceneNow("Game"));
  engine::GameObject* two = world.Find("Row/Tallo 2");
  // The voice is removed after the load but before the first step, so the controller finds none
  // when it sets itself up. Going through Start() would be too late for that.
  world.DestroyImmediate(two->GetComponent<LocalisedAudio>());
  world.Step(STEP);
  // The test sets the fixture's builder itself, because it loaded the scene without Start().
  builder = world.FindObjectOfType<Fennick::TalloBuilder>();
  EXPECT_EQ(log->Count("[TalloController] Init: the Tallo has no voice component. TL=2"), 1u);
  // Both ways of speaking stay silent, the lip-synced and the localised one, and the Tallo can
  // still be tapped, so a missing voice does not block play.
  EXPECT_TRUE(LipsyncLines(2, "hello").empty());
  EXPECT_TRUE(LocalisedLines(2, "hello").empty());
  EXPECT_TRUE(Tallo(2)->IsInteractive());
}

TEST_F(GameParts, ShapeChangesDuringCountingKeepTheGlowingCount) {
  settings.SetInt("KEY_TALLO_NUMBER", 3);
  Start();
  Run(0.7f);
  ASSERT_TRUE(Tap("Row/Tallo 3"));
  ASSERT_TRUE(WaitForFigures(3));
  ASSERT_TRUE(Tap(&Group(3)->Items()[0]->GetGameObject()));
  Run(0.3f);
  ASSERT_TRUE(Tap(&Group(3)->Items()[1]->GetGameObject()));
  Run(0.3f);
  // These values are taken before the tap, so the checks after it measure what this one tap
  // changed.
  const int shape = Tallo(3)->GetTallo()->ShapeIndex();
  const size_t clicks = GroupPlays("sfx_tap").size();
  const double tapped = world.GetClock().time;
  ASSERT_TRUE(Tap("Row/Tallo 3"));
  EXPECT_NE(Tallo(3)->GetTallo()->ShapeIndex(), shape);
  // The new shape has its own cubes to light, so the count of 2 must be carried over in the same
  // tap that swaps the shape.
  EXPECT_EQ(Tallo(3)->LitCubes(), 2);
  EXPECT_EQ(GroupPlays("sfx_tap").size(), clicks + 1);
  // The catchphrase follows after its delay, lip-synced on the new shape's face.
  Run(0.5f);
  const auto catchphrase = LipsyncLines(3, "catchphrase");
  ASSERT_EQ(catchphrase.size(), 1u);
  // The delay is 0.3 s, and the allowance of two and a half steps absorbs the rounding to whole
  // frames.
  EXPECT_NEAR(catchphrase[0]["time"].get<double>() - tapped, 0.3, 2.5 * STEP);
  // The last figure still completes the turn on the new shape.
  ASSERT_TRUE(Tap(&Group(3)->Items()[2]->GetGameObject()));
  EXPECT_EQ(Tallo(3)->LitCubes(), 3);
}

TEST_F(GameParts, OnlyEnglishShowsTheRewardVideoYetEveryTurnIsLogged) {
  for (const char* code : {"en", "es", "de"}) {
    SCOPED_TRACE(code);
    const bool english = std::string(code) == "en";
    // Wiping the settings comes before the Tallo number is stored, or it would erase that too.
    // With the log and the recorder also cleared, the exact counts below concern one language at a
    // time.
    settings.DeleteAll();
    log->Clear();
    SelectLocale(code);
    settings.SetInt("KEY_TALLO_NUMBER", 1);
    engine::EventRecorder::Clear();
    Start();
    Run(0.7f);
    ASSERT_TRUE(Tap("Row/Tallo 1"));
    ASSERT_TRUE(WaitForFigures(1));
    ASSERT_TRUE(Tap(&Group(1)->Items()[0]->GetGameObject()));
    Run(3.5f);  // past the celebration
    EXPECT_EQ(Video()->IsShowing(), english);
    EXPECT_EQ(VideoClipsStarted(), english ? std::vector<std::string>{"video/tallo_01.webm"}
                                           : std::vector<std::string>{});
    const auto logged = AnalyticsEvents("tl_complete");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]["parameters"], nlohmann::json({{"tl", 1}}));
    EXPECT_EQ(log->Count("[AnalyticsHelper] LogEvent: eventName=tl_complete, parameterLabel=tl, "
                         "parameterValue=1"),
              1u);
    // The video is not closed by hand here: in English the wait has to cover its whole run, while
    // in the other languages the game moves on without one.
    ASSERT_TRUE(RunUntil([&] { return Tallo(2)->IsInteractive(); }, 8.0f));
    EXPECT_FALSE(Video()->IsShowing());
    EXPECT_EQ(ManagerGame::TALLO_NUMBER(), 2);
    // Tallos 1 and 2 said hello in the voice of the language.
    const size_t lipsynced = LipsyncLines(1, "hello").size() + LipsyncLines(2, "hello").size();
    const size_t localised = LocalisedLines(1, "hello").size() + LocalisedLines(2, "hello").size();
    // Two greetings are expected in either case, one from each Tallo, and they must come by one
    // route: lip-synced for English, localised for the rest. The language check after this has
    // nothing to visit in English, since that list is empty.
    EXPECT_EQ(lipsynced, english ? 2u : 0u);
    EXPECT_EQ(localised, english ? 0u : 2u);
    for (const auto& play : LocalisedLines(2, "hello")) EXPECT_EQ(play["language"], code);
  }
}

TEST_F(GameParts, SpaceAloneCanPlayATurnAndCaptionsShowEachCount) {
  settings.SetInt("KEY_TALLO_NUMBER", 4);
  Start();
  Run(0.7f);
  // Space does here what a tap on the Tallo does, and the state has changed by the time the key
  // press returns.
  Key("Space");
  EXPECT_EQ(manager->CurrentState(), ManagerGame::GameState::ItemCounting);
  ASSERT_TRUE(WaitForFigures(4));
  auto* caption = world.FindObjectOfType<Fennick::CountCaption>(true);
  ASSERT_NE(caption, nullptr);
  for (int k = 1; k <= 4; ++k) {
    // Odd counts use Space and even ones Return, so both keys are shown to count exactly one
    // figure for each press.
    Key(k % 2 ? "Space" : "Return");
    EXPECT_EQ(Tallo(4)->LitCubes(), k);
    EXPECT_TRUE(caption->IsShowing());
    EXPECT_EQ(world.Find("Canvas/Count Caption/Numeral")->GetComponent<engine::Text>()->GetText(),
              std::to_string(k));
  }
  Run(1.6f);
  EXPECT_FALSE(caption->IsShowing());
  // Space closes the reward video as its quit control does.
  ASSERT_TRUE(RunUntil([&] { return Video()->IsShowing(); }, 4.0f));
  Run(0.5f);
  Key("Space");
  Run(2.0f);
  EXPECT_FALSE(Video()->IsShowing());
  EXPECT_EQ(ManagerGame::TALLO_NUMBER(), 5);
  EXPECT_TRUE(Tallo(5)->IsInteractive());
  // Captions switched off by the stored setting.
  settings.SetInt("COUNT_CAPTIONS", 0);
  Key("Space");
  ASSERT_TRUE(WaitForFigures(5));
  Key("Space");
  // The setting takes effect without a new Start(). The figure is still counted and its cube lit;
  // the numeral alone is left out.
  EXPECT_EQ(Tallo(5)->LitCubes(), 1);
  EXPECT_FALSE(caption->IsShowing());
}

TEST_F(GameParts, ArrowsFollowTheCurrentTallo) {
  struct Case {
    int number;
    bool previous;
    bool next;
  };
  // The two ends and one number between them: at 1 there is nothing before, at 20 nothing after.
  for (const Case c : {Case{1, false, true}, Case{5, true, true}, Case{20, true, false}}) {
    settings.SetInt("KEY_TALLO_NUMBER", c.number);
    Start();
    EXPECT_EQ(world.Find("Canvas/Arrow Previous")->ActiveSelf(), c.previous) << c.number;
    EXPECT_EQ(world.Find("Canvas/Arrow Next")->ActiveSelf(), c.next) << c.number;
  }
  // Before a move the arrows already show where it leads.
  auto* arrows = world.FindObjectOfType<Fennick::UIArrows>();
  // From Tallo 20 a step of -1 leads to 19, which has a successor, so the next arrow that was
  // hidden at 20 comes back.
  EXPECT_EQ(arrows->ShowArrows(-1), 19);
  EXPECT_TRUE(world.Find("Canvas/Arrow Next")->ActiveSelf());
}

TEST_F(GameParts, TutorialShowsTwoStepsAndIsStoredAsSeenOnce) {
  settings.SetInt("KEY_TALLO_NUMBER", 1);
  // Passing false leaves the tutorial unseen, which the other tests avoid by starting with the
  // default.
  Start(false);
  auto* tutorial = world.FindObjectOfType<Fennick::Tutorial>();
  ASSERT_NE(tutorial, nullptr);
  EXPECT_FALSE(tutorial->HasSeenTutorial());
  int completed = 0;
  tutorial->Event_TutorialComplete.Add(this, [&] { ++completed; });
  Run(1.0f);  // fade-in, then the first step
  EXPECT_TRUE(tutorial->IsStepRunning());
  // Arrows are ignored until the tutorial has been seen.
  Key("Right");
  EXPECT_EQ(ManagerGame::TALLO_NUMBER(), 1);
  // Time alone does not finish the tutorial: after four more seconds without a tap it is neither
  // stored as seen nor reported complete.
  Run(4.0f);
  EXPECT_FALSE(tutorial->HasSeenTutorial());
  EXPECT_EQ(completed, 0);
  const glm::vec3 target = Tallo(1)->GetTransform().Position();
  const glm::vec3 screen = camera->Camera()->WorldToScreenPoint(target);
  const glm::vec3 cursor = world.Find("Canvas/Tutorial/Cursor")->GetTransform().Position();
  // The hand is placed in screen pixels, 25 to the right of the Tallo's projected position and 30
  // above it.
  EXPECT_NEAR(cursor.x, screen.x + 25.0f, 0.5f);
  EXPECT_NEAR(cursor.y, screen.y + 30.0f, 0.5f);
  ASSERT_TRUE(Tap("Row/Tallo 1"));
  ASSERT_TRUE(WaitForFigures(1));
  EXPECT_TRUE(tutorial->IsStepRunning());
  // A second request of the second step is not run again.
  tutorial->ShowTutorial2(camera->Camera(), target);
  Run(5.0f);
  EXPECT_TRUE(tutorial->HasSeenTutorial());
  EXPECT_EQ(settings.GetInt("SEEN_TUTORIAL"), 1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(world.Find("Canvas/Tutorial"), nullptr);
  // One prompt for each step. A repeated second step would have raised this to 3.
  EXPECT_EQ(GroupPlays("vo_tutorial").size(), 2u);
}

// A child who taps at once: each step's cover and hand leave with the tap that did what
// the step asked, the first "1" is counted in the light, and the first prompt is still
// said 1 s after its step began.
TEST_F(GameParts, TutorialStepsEndWithTheChildsPromptTap) {
  settings.SetInt("KEY_TALLO_NUMBER", 1);
  Start(false);
  auto* tutorial = world.FindObjectOfType<Fennick::Tutorial>();
  ASSERT_TRUE(RunUntil([&] { return tutorial->IsStepRunning(); }, 2.0f));
  // The wait ends on the frame where the step is first seen running, so this time is exact to
  // about a frame and can serve as the origin for the prompt's delay.
  const double stepStart = world.GetClock().time;
  Run(0.3f);
  // Tallo 1 stands in the cover's hole, undimmed.
  {
    // The layout is brought up to date first, so that the cover's rectangle is not read from an
    // earlier state.
    engine::LayoutUi(world);
    const engine::Rect hole =
        engine::RectTransform::ScreenRectOf(*world.Find("Canvas/Tutorial/Modal Block"));
    const engine::Rect tallo = screen_test::WorldRectOf(world, *world.Find("Row/Tallo 1"));
    const glm::vec2 centre(hole.x + hole.width * 0.5f, hole.y + hole.height * 0.5f);
    // The point of a rectangle farthest from the centre is one of its corners, so testing the four
    // of them covers the whole Tallo. For a hole 500 pixels wide, each must lie within 180 pixels
    // of the centre.
    for (const glm::vec2 corner :
         {glm::vec2(tallo.x, tallo.y), glm::vec2(tallo.x + tallo.width, tallo.y),
          glm::vec2(tallo.x, tallo.y + tallo.height),
          glm::vec2(tallo.x + tallo.width, tallo.y + tallo.height)}) {
      // Clear to 0.32 of the hole's width from its centre, nearly so to 0.36.
      EXPECT_LT(glm::distance(corner, centre), 0.36f * hole.width)
          << "a corner of Tallo 1 " << screen_test::Describe(tallo) << " is dimmed by "
          << screen_test::Describe(hole);
    }
  }
  ASSERT_TRUE(Tap("Row/Tallo 1"));
  // No frame has run since the tap: the step must end within the tap itself, not when its
  // animation or prompt is over.
  EXPECT_FALSE(tutorial->IsStepRunning()) << "the first step outlives its tap";
  Run(0.4f);
  EXPECT_EQ(world.Find("Canvas/Tutorial/Modal Block"), nullptr) << "the first cover stays";
  ASSERT_TRUE(RunUntil([&] { return !GroupPlays("vo_tutorial_tap_tallo").empty(); }, 2.0f));
  // The step has already ended by now, so this shows that the prompt keeps its own timing and is
  // not cancelled along with the cover.
  EXPECT_NEAR(world.GetClock().time - stepStart, 1.0f, 2 * STEP);
  ASSERT_TRUE(WaitForFigures(1));
  ASSERT_TRUE(tutorial->IsStepRunning());
  Run(0.2f);
  ASSERT_TRUE(Tap(&Group(1)->Items()[0]->GetGameObject()));
  // The tap on the figure does two things at once: it ends the second step, storing the tutorial
  // as seen, and it counts the figure as in ordinary play.
  EXPECT_TRUE(tutorial->HasSeenTutorial());
  EXPECT_FALSE(tutorial->IsStepRunning());
  EXPECT_EQ(Tallo(1)->LitCubes(), 1);
  Run(1.5f);
  EXPECT_EQ(world.Find("Canvas/Tutorial"), nullptr);
  EXPECT_EQ(GroupPlays("vo_tutorial_tap_tallo").size(), 1u);
  EXPECT_EQ(GroupPlays("vo_tutorial_tap_item").size(), 1u);
}

TEST_F(GameParts, ButtonPulseSwellsOnItsTimesAndStopsWhenPaused) {
  engine::GameObject* button = world.CreateObject("Button");
  auto* pulse = button->AddComponent<Fennick::ButtonPulse>();
  // The first pulse is due after three seconds, so the checks fall at 2.9 s and 3.1 s. At 3.35 s
  // the button is clearly swollen, and by 3.75 s it has returned to its normal size.
  Run(2.9f);
  EXPECT_FALSE(pulse->IsPulsing());
  Run(0.2f);
  EXPECT_TRUE(pulse->IsPulsing());
  Run(0.25f);
  EXPECT_GT(button->GetTransform().LocalScale().x, 1.05f);
  pulse->PlayPause(true);  // already pulsing: no second loop
  Run(0.4f);
  EXPECT_NEAR(button->GetTransform().LocalScale().x, 1.0f, 1e-4f);
  pulse->PlayPause(false);
  EXPECT_FALSE(pulse->IsPulsing());
  // Six seconds would be long enough for another pulse to begin if the loop were still alive. The
  // scale is compared exactly, because a stopped pulse must leave no remainder.
  Run(6.0f);
  EXPECT_EQ(button->GetTransform().LocalScale(), glm::vec3(1.0f));
}

TEST_F(GameParts, SceneChangesAreLimitedToTheGameScreensOneAtATime) {
  Start();
  // Without a loading scene the change opens the scene itself.
  scenes.SetBuildList({{"Game", "scenes/game.json"}});
  log->Clear();
  ManagerGame::ChangeScene(ManagerGame::SCENES::Loading);
  EXPECT_EQ(
      log->Count(
          "[ManagerGame] ChangeScene: only Title, Parents and Game can be opened. Scene=Loading"),
      1u);
  ManagerGame::ChangeScene(ManagerGame::SCENES::Game);
  // The name and the changing flag are set inside the call, before the scene has loaded. That flag
  // is what turns away the second request made in the same frame.
  EXPECT_EQ(ManagerGame::SCENE, "Game");
  EXPECT_TRUE(ManagerGame::IsChangingScene());
  ManagerGame::ChangeScene(ManagerGame::SCENES::Game);
  EXPECT_EQ(
      log->Count(
          "[ManagerGame] ChangeScene: a scene is already loading; request ignored. Scene=Game"),
      1u);
  Run(0.2f);
  // The flag has to drop once the scene is open; if it stayed up, each later change would be
  // ignored.
  EXPECT_FALSE(ManagerGame::IsChangingScene());
  EXPECT_EQ(scenes.ActiveSceneName(), "Game");
}

}  // namespace

namespace {

using Fennick::ManagerGame;

class GameHome : public game_test::GameScene {};

TEST_F(GameHome, HomeFadesOutAndOpensTheTitleOrUncoversTheGameWhenItCannot) {
  settings.SetInt("KEY_TALLO_NUMBER", 2);
  Start();
  Run(1.0f);
  ASSERT_TRUE(Tap("Row/Tallo 2"));
  ASSERT_TRUE(WaitForFigures(2));
  // A build without a title screen: the game uncovers itself again.
  scenes.SetBuildList({{"Game", "scenes/game.json"}});
  ASSERT_TRUE(Tap("Canvas/Home"));
  // The glow goes out within the tap, before the fade has had a frame to run.
  EXPECT_EQ(LitTallos(), 0);
  Run(1.0f);
  EXPECT_EQ(log->Count("unknown scene 'Title'"), 1u);
  // After the failed change the cover must be inactive and the figures put away, so that the
  // player is back in a usable game and not in front of a dark screen.
  EXPECT_FALSE(world.Find("Canvas/Fade")->ActiveSelf());
  EXPECT_EQ(ShownFigures(), 0);
  // Drops what the failed attempt logged, so that the error count at the end is about the
  // successful one.
  log->Clear();

  // The title is backed by the sample scene here; the checks need a scene that loads under that
  // name, not its contents.
  scenes.SetBuildList({{"Game", "scenes/game.json"}, {"Title", "scenes/sample.json"}});
  ASSERT_TRUE(Tap("Canvas/Home"));
  Run(1.0f);
  EXPECT_EQ(ManagerGame::SCENE, "Title");
  EXPECT_EQ(scenes.ActiveSceneName(), "Title");
  // The game's music goes with its scene.
  EXPECT_FALSE(audio.IsPlaylistPlaying("music_game"));
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

}  // namespace

namespace {

class GameDump : public game_test::GameScene {};

TEST_F(GameDump, ShowsTheSharedValuesTheStateAndTheFiguresOfEachGroup) {
  settings.SetInt("KEY_TALLO_NUMBER", 2);
  Start();
  Run(0.7f);
  ASSERT_TRUE(Tap("Row/Tallo 2"));
  ASSERT_TRUE(WaitForFigures(2));
  // The second figure is tapped first, so the index lists below differ from each other and a
  // mix-up between them would show.
  ASSERT_TRUE(Tap(&Group(2)->Items()[1]->GetGameObject()));
  // Finds a component by its type name and returns its dumped state, or a null value when the
  // object has no such component.
  auto state = [](const nlohmann::json& object, const std::string& type) {
    for (const auto& c : object["components"]) {
      if (c["type"] == type) return c["state"];
    }
    return nlohmann::json();
  };
  const nlohmann::json game =
      state(engine::SceneIO::DumpObject(*world.Find("Game Manager")), "ManagerGame");
  EXPECT_EQ(game["TALLO_NUMBER"], 2);
  EXPECT_EQ(game["TALLO_TOTAL"], 20);
  EXPECT_EQ(game["currentState"], "ItemCounting");
  EXPECT_EQ(game["MUTED_SFX_VALUE"], 1);
  const nlohmann::json group =
      state(engine::SceneIO::DumpObject(*world.Find("Items/Group 2")), "CountingItemGroup");
  // The lists hold indices from 0. Both figures are still shown, figure 0 can still be tapped, and
  // figure 1 has moved from the interactive list to the counted one.
  EXPECT_EQ(group["shown"], nlohmann::json({0, 1}));
  EXPECT_EQ(group["interactive"], nlohmann::json({0}));
  EXPECT_EQ(group["counted"], nlohmann::json({1}));
}

}  // namespace
