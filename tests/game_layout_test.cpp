// Where the figures and their targets land on screens of the three common shapes.
#include "character/tallo.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game_test_support.h"
#include "gameplay/count_caption.h"
#include "tests/render/screen_check.h"

namespace {

// Measures figures, targets and the Tallo as pixel rectangles through the live camera, so they can
// be compared directly with the buttons' rectangles from ScreenRectOf.
class GameLayout : public game_test::GameScene {
 protected:
  // The screen rectangle of a figure or target of about one unit across.
  // The figures rest at scale 0, so the size is the group's.
  static engine::Rect ScreenBox(const engine::Camera& cam, const engine::Transform& t,
                                float scale) {
    // Half of 0.9 units, scaled: at a group scale of 0.5 the half is 0.225 and the box spans 0.45
    // world units.
    const float half = 0.45f * scale;
    const glm::vec3 p = t.Position();
    const glm::vec3 a = cam.WorldToScreenPoint(p - glm::vec3(half, half, 0));
    const glm::vec3 b = cam.WorldToScreenPoint(p + glm::vec3(half, half, 0));
    // Taking the smaller corner and the absolute difference keeps width and height non-negative,
    // whichever projected corner comes out lower.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  }
  // Everything the Tallo draws: cubes, limbs, props and badge.
  static engine::Rect TalloBox(const engine::Camera& cam, Quillon::Tallo::Tallo& tallo) {
    const engine::Bounds b = Quillon::Tallo::Tallo::GetBounds(tallo.GetGameObject());
    const glm::vec3 lo = cam.WorldToScreenPoint({b.Min().x, b.Min().y, b.Min().z});
    // Both corners use the near z of the bounds, so they are projected at one depth and the width
    // is not skewed by perspective.
    const glm::vec3 hi = cam.WorldToScreenPoint({b.Max().x, b.Max().y, b.Min().z});
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    const engine::Rect i = a.Intersect(b);
    // An overlap counts only when it exceeds one pixel in both directions. A shared strip 50 wide
    // and 0.5 high is taken as touching, not covering.
    return i.width > 1.0f && i.height > 1.0f;
  }
};

TEST_F(GameLayout, FiguresAndTargetsStayInViewAndClearOfTheTalloAndTheButtons) {
  for (const glm::ivec2 size :
       {glm::ivec2(1024, 768), glm::ivec2(1280, 720), glm::ivec2(1560, 720)}) {
    const std::string shape = std::to_string(size.x) + "x" + std::to_string(size.y);
    // The size is set before Start so that the scene starts under the shape being tested.
    engine::Screen::SetSize(size);
    Start();
    Run(0.2f);  // the groups take the screen's shape
    engine::Camera* cam = camera->Camera();
    const std::vector<engine::Rect> buttons = {
        engine::RectTransform::ScreenRectOf(*world.Find("Canvas/Arrow Previous")),
        engine::RectTransform::ScreenRectOf(*world.Find("Canvas/Arrow Next")),
        engine::RectTransform::ScreenRectOf(*world.Find("Canvas/Home"))};
    const engine::Rect screen{0, 0, static_cast<float>(size.x), static_cast<float>(size.y)};
    for (int n = 1; n <= 20; ++n) {
      // The jump centres Tallo n at once; the offset then shifts it aside, and the second of
      // running lets that shift finish before anything is measured.
      camera->Move(Tallo(n)->GetTransform().Position(), 0, true);
      camera->MoveToCharacterOffset();
      Run(1.0f);
      // A tap during counting changes the Tallo's shape: every shape must stay clear.
      Quillon::Tallo::Tallo* body = Tallo(n)->GetTallo();
      engine::Rect tallo = TalloBox(*cam, *body);
      for (int change = 0; change < 8; ++change) {
        body->ChangeShape();
        world.Step(STEP);
        const engine::Rect other = TalloBox(*cam, *body);
        const float left = std::min(tallo.x, other.x);
        const float bottom = std::min(tallo.y, other.y);
        // Grows the box to the union of both. Spans 100 to 200 and 80 to 180 give left 80 and
        // width 200 - 80 = 120.
        tallo = {left, bottom, std::max(tallo.x + tallo.width, other.x + other.width) - left,
                 std::max(tallo.y + tallo.height, other.y + other.height) - bottom};
      }
      // Guards the checks below: an empty or tiny box would overlap nothing and let them pass
      // without meaning.
      ASSERT_GT(tallo.width, 30.0f) << shape << " Tallo " << n;
      for (const engine::Rect& button : buttons) {
        EXPECT_FALSE(Overlap(tallo, button)) << shape << " Tallo " << n << " lies under a button";
      }
      std::vector<const engine::Transform*> placed;
      for (const auto& item : Group(n)->Items()) placed.push_back(&item->GetTransform());
      for (engine::Transform* target :
           world.Find("Items/Group " + std::to_string(n) + "/Targets")->GetTransform().Children()) {
        placed.push_back(target);
      }
      for (const engine::Transform* t : placed) {
        // The group's scale is passed in because a resting figure's own scale would give a box of
        // no size.
        const engine::Rect box = ScreenBox(*cam, *t, Group(n)->GetTransform().LossyScale().x);
        const std::string what = shape + " " + t->Path();
        ASSERT_GT(box.width, 30.0f) << what;
        // Clipping to the screen changes a box that sticks out, so equality proves that it lies
        // wholly inside.
        EXPECT_EQ(box.Intersect(screen), box) << what << " leaves the screen";
        EXPECT_FALSE(Overlap(box, tallo)) << what << " covers the Tallo";
        for (const engine::Rect& button : buttons)
          EXPECT_FALSE(Overlap(box, button)) << what << " covers a button";
      }
    }
  }
}

// The count numeral never lands on the Tallo (in any of its shapes), a figure, a target
// or a control, at every window shape the screen tests draw, for every Tallo.
TEST_F(GameLayout, TheCountNumeralStandsClearOfTheTalloTheFiguresAndTheControls) {
  for (const glm::ivec2 size : screen_test::Shapes()) {
    const std::string shape = screen_test::ShapeName(size);
    engine::Screen::SetSize(size);
    Start();
    Run(0.2f);
    engine::Camera* cam = camera->Camera();
    auto* caption = world.FindObjectOfType<Fennick::CountCaption>(true);
    engine::LayoutUi(world);
    ASSERT_NE(caption, nullptr);
    const std::vector<engine::Rect> buttons = {
        engine::RectTransform::ScreenRectOf(*world.Find("Canvas/Arrow Previous")),
        engine::RectTransform::ScreenRectOf(*world.Find("Canvas/Arrow Next")),
        engine::RectTransform::ScreenRectOf(*world.Find("Canvas/Home"))};
    for (int n = 1; n <= 20; ++n) {
      camera->Move(Tallo(n)->GetTransform().Position(), 0, true);
      camera->MoveToCharacterOffset();
      Run(0.8f);
      Fennick::CountingItemGroup* group = Group(n);
      std::vector<engine::Rect> figures;
      for (const auto& item : group->Items()) {
        figures.push_back(
            ScreenBox(*cam, item->GetTransform(), group->GetTransform().LossyScale().x));
      }
      for (const auto& target : group->Targets()) {
        figures.push_back(ScreenBox(*cam, *target, group->GetTransform().LossyScale().x));
      }
      Quillon::Tallo::Tallo* body = Tallo(n)->GetTallo();
      for (int change = 0; change < 6; ++change) {
        const std::string what =
            shape + " Tallo " + std::to_string(n) + " shape " + std::to_string(change);
        caption->Show(n, *body, group, cam);
        const engine::Rect numeral = caption->ShownRect();
        ASSERT_GT(numeral.width, 20.0f) << what;
        EXPECT_TRUE(screen_test::Inside(numeral, size, 1.0f)) << what << ": off the screen";
        EXPECT_FALSE(Overlap(numeral, TalloBox(*cam, *body))) << what << ": on the Tallo";
        for (const engine::Rect& f : figures) {
          EXPECT_FALSE(Overlap(numeral, f)) << what << ": on a figure or target";
        }
        for (const engine::Rect& b : buttons) {
          EXPECT_FALSE(Overlap(numeral, b)) << what << ": on a control";
        }
        // Seen in full at this size: not shrunk away on the common shapes.
        if (size.x >= 960) {
          EXPECT_GE(numeral.height, 50.0f * static_cast<float>(size.y) / 720.0f) << what;
        }
        body->ChangeShape();
        world.Step(STEP);
      }
    }
    // The numeral takes, once popped up, the rectangle it was placed for.
    caption->Show(3, *Tallo(20)->GetTallo(), Group(20), cam);
    Run(0.5f);
    const engine::Rect drawn = engine::RectTransform::ScreenRectOf(caption->GetGameObject());
    EXPECT_NEAR(drawn.x, caption->ShownRect().x, 2.0f) << shape;
    EXPECT_NEAR(drawn.width, caption->ShownRect().width, 2.0f) << shape;
    if (HasFailure()) return;
  }
}

// A resize that moves the targets while figures fly: each figure still lands on its own
// target, and the figures already there move with theirs.
TEST_F(GameLayout, FiguresInFlightReaimWhenTheScreenChangesShape) {
  engine::Screen::SetSize({1280, 720});
  settings.SetInt("KEY_TALLO_NUMBER", 6);
  Start();
  Run(1.0f);
  ASSERT_TRUE(Tap("Row/Tallo 6"));
  ASSERT_TRUE(WaitForFigures(6));
  const auto& figures = Group(6)->Items();
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(Tap(&figures[i]->GetGameObject()));
  Run(1.0f);  // three rest on their targets
  for (size_t i = 3; i < figures.size(); ++i) ASSERT_TRUE(Tap(&figures[i]->GetGameObject()));
  Run(0.25f);  // the others are on their way
  const glm::vec3 before = Group(6)->Targets()[0]->Position();
  engine::Screen::SetSize({1560, 720});  // wider than the groups' threshold: they shift
  Run(1.2f);
  ASSERT_GT(glm::distance(before, Group(6)->Targets()[0]->Position()), 0.5f) << "nothing moved";
  for (size_t i = 0; i < figures.size(); ++i) {
    EXPECT_LT(
        glm::distance(figures[i]->GetTransform().Position(), Group(6)->Targets()[i]->Position()),
        1e-3f)
        << "figure " << i;
  }
}

}  // namespace
