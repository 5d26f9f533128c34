// UI hit testing through the input path: what a tap reaches past blockers and canvas
// groups, buttons and their listeners, event triggers, and the overlay's draw order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace {

using engine::Button;
using engine::Canvas;
using engine::CanvasGroup;
using engine::GameObject;
using engine::Image;
using engine::RectTransform;

// Counts pointer events on a world object.
class WorldTarget : public engine::Component, public engine::PointerHandler {
 public:
  int clicks = 0;
  void OnPointerClick(const engine::PointerEventData&) override { ++clicks; }
};

// Each test gets its own world with a canvas of order 0 in front of a clickable box. A tap at the
// screen centre, (400, 300), lands on the box unless some UI catches it first.
class UiHitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen size is shared by the whole process, so it is kept here and put back in TearDown
    // for the tests that follow.
    previous = engine::Screen::Size();
    engine::Screen::SetSize({800, 600});
    canvas = MakeCanvas("Canvas", 0);
    // A camera looking along +z at a box that fills the middle of the screen.
    GameObject* cam = world.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>();
    GameObject* box = world.CreateObject("Box");
    box->AddComponent<engine::BoxCollider>()->Size = {4, 4, 1};
    // The handler sits on the same object as the collider, so a pointer that hits the box finds it
    // there.
    worldTarget = box->AddComponent<WorldTarget>();
  }
  void TearDown() override { engine::Screen::SetSize(previous); }

  Canvas* MakeCanvas(const char* name, int order) {
    auto* c = world.CreateObject(name)->AddComponent<Canvas>();
    // One canvas unit is then one screen pixel, which lets the tests give rectangles and tap
    // points in the same numbers.
    c->ScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    c->SortingOrder = order;
    return c;
  }

  // An image with its rectangle in screen pixels (canvas scale 1, origin bottom-left).
  Image* AddImage(const char* name, engine::Transform& parent, glm::vec4 rect) {
    GameObject* go = world.CreateObject(name, &parent);
    auto* rt = go->AddComponent<RectTransform>();
    // With both anchors and the pivot at the bottom-left, the anchored position is the offset of
    // the image's lower-left corner from its parent's. A rect of {350, 250, 100, 100} directly on
    // the canvas covers x 350 to 450 and y 250 to 350.
    rt->SetAnchors({0, 0}, {0, 0});
    rt->Pivot = {0, 0};
    rt->SetAnchoredPosition({rect.x, rect.y});
    rt->SizeDelta = {rect.z, rect.w};
    return go->AddComponent<Image>();
  }

  Button* AddButton(const char* name, engine::Transform& parent, glm::vec4 rect, int& clicks) {
    Image* image = AddImage(name, parent, rect);
    auto* button = image->GetGameObject().AddComponent<Button>();
    // The listener keeps a reference to the caller's counter, so that counter must live as long as
    // taps can reach the button.
    button->OnClick.Add([&clicks] { ++clicks; });
    return button;
  }

  // Both frames run before this returns, so a caller can check the outcome of the whole tap
  // straight away.
  void Tap(glm::vec2 p) {
    input.InjectTap(p);
    world.Step(1.0f / 60);
    world.Step(1.0f / 60);
  }

  glm::ivec2 previous{0};
  // The input system is built from the world, so the world must be declared first; members are
  // destroyed in reverse order, which also makes it outlive the input.
  engine::World world;
  engine::InputSystem input{world};
  Canvas* canvas = nullptr;
  WorldTarget* worldTarget = nullptr;
};

// Taps the same spot under a full-screen blocker, then opens the blocker in two independent ways:
// through its canvas group and through its own raycast flag.
TEST_F(UiHitTest, ModalBlockerSwallowsTapsUnlessItsGroupLetsThemThrough) {
  int clicks = 0;
  AddButton("Button", canvas->GetTransform(), {350, 250, 100, 100}, clicks);
  // A transparent full-screen blocker above the button, on a canvas drawn later.
  Canvas* modal = MakeCanvas("Modal", 5);
  Image* blocker = AddImage("Blocker", modal->GetTransform(), {0, 0, 800, 600});
  // Zero alpha hides the image but does not stop it from catching pointers, as the two zero counts
  // below show.
  blocker->SetAlpha(0.0f);

  Tap({400, 300});
  EXPECT_EQ(clicks, 0);
  // The box lies behind the same point, so a zero here shows that the tap was swallowed and not
  // passed on to the world.
  EXPECT_EQ(worldTarget->clicks, 0);

  auto* group = modal->GetGameObject().AddComponent<CanvasGroup>();
  group->BlocksRaycasts = false;
  Tap({400, 300});
  EXPECT_EQ(clicks, 1);

  // Outside every UI rectangle the tap reaches the world's collider.
  Tap({420, 380});
  // At y 380 the tap is above the button's top edge at 350, and the blocker's group still lets
  // pointers through, so only the box is left to hit.
  EXPECT_EQ(worldTarget->clicks, 1);
  EXPECT_EQ(clicks, 1);

  // A graphic that is no raycast target lets the pointer through as well.
  group->BlocksRaycasts = true;
  // The group blocks again by now, so the blocker's own flag alone must open the way to the
  // button.
  blocker->RaycastTarget = false;
  Tap({400, 300});
  EXPECT_EQ(clicks, 2);
}

// The group's switch and the button's own switch are turned off one at a time, since either must
// be enough to stop the click. Only with both on does the last tap count.
TEST_F(UiHitTest, NonInteractableButtonsCatchButIgnoreTaps) {
  int clicks = 0;
  Button* button = AddButton("Button", canvas->GetTransform(), {350, 250, 100, 100}, clicks);
  // The group is on the canvas object, so it governs the button through the hierarchy.
  auto* group = canvas->GetGameObject().AddComponent<CanvasGroup>();
  group->Interactable = false;
  Tap({400, 300});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(worldTarget->clicks, 0) << "the button still covers the world";

  group->Interactable = true;
  button->Interactable = false;
  Tap({400, 300});
  EXPECT_EQ(clicks, 0);

  button->Interactable = true;
  Tap({400, 300});
  EXPECT_EQ(clicks, 1);
}

// Covers both sides of matching a press to a control: a release over another button gives no
// click, while a press on a button's child does.
TEST_F(UiHitTest, ClickNeedsUpOverTheSameControl) {
  int a = 0;
  int b = 0;
  AddButton("A", canvas->GetTransform(), {0, 0, 100, 100}, a);
  Button* buttonB = AddButton("B", canvas->GetTransform(), {200, 0, 100, 100}, b);
  engine::InputEvent down;
  down.type = engine::InputEventType::PointerDown;
  down.button = 1;
  down.position = {50, 50};
  // Copying the press keeps the button number the same, so only the type and the position differ.
  engine::InputEvent up = down;
  up.type = engine::InputEventType::PointerUp;
  up.position = {250, 50};
  // Both events are handled in one frame: down at x 50 inside A, up at x 250 inside B. A zero sum
  // means that neither button clicked.
  input.Feed({down, up});
  world.Step(1.0f / 60);
  EXPECT_EQ(a + b, 0);

  // A press on the label inside a button reaches the button.
  GameObject* label = world.CreateObject("Label", &buttonB->GetTransform());
  label->AddComponent<RectTransform>()->SizeDelta = {20, 20};
  label->AddComponent<Image>();
  // The label is new and no frame has run since it was made, so it is laid out here before its
  // screen centre is asked for.
  engine::LayoutUi(world);
  Tap(engine::RectTransform::ScreenCentreOf(*label));
  // The label has an image but no click handling of its own, so the tap goes up to its parent, B.
  EXPECT_EQ(b, 1);
}

TEST_F(UiHitTest, ClearRemovesEveryClickListenerAtOnce) {
  int clicks = 0;
  Button* button = AddButton("Button", canvas->GetTransform(), {0, 0, 100, 100}, clicks);
  button->OnClick.Add([&clicks] { clicks += 10; });
  Tap({50, 50});
  // Both listeners ran on the one tap: 1 + 10. After Clear the total stays at 11, so neither is
  // left.
  EXPECT_EQ(clicks, 11);
  button->OnClick.Clear();
  Tap({50, 50});
  EXPECT_EQ(clicks, 11);
}

TEST_F(UiHitTest, EventTriggerHearsDownUpAndClickUnlessDisabled) {
  Image* image = AddImage("Trigger", canvas->GetTransform(), {0, 0, 100, 100});
  auto* trigger = image->GetGameObject().AddComponent<engine::EventTrigger>();
  std::vector<std::string> heard;
  trigger->PointerDown.Add([&](const engine::PointerEventData&) { heard.push_back("down"); });
  trigger->PointerUp.Add([&](const engine::PointerEventData&) { heard.push_back("up"); });
  trigger->PointerClick.Add([&](const engine::PointerEventData&) { heard.push_back("click"); });
  Tap({50, 50});
  // The order matters as well as the content: the click comes after the release.
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "up", "click"}));

  trigger->SetEnabled(false);
  Tap({50, 50});
  // Still the three entries of the first tap, so the disabled trigger added none.
  EXPECT_EQ(heard.size(), 3u);
}

// The topmost canvas gets its image first, so the expected order can't come from the order in
// which images were made.
TEST_F(UiHitTest, OverlayDrawsCanvasesBySortingOrderThenHierarchy) {
  Canvas* top = MakeCanvas("Top", 10);
  AddImage("OnTop", top->GetTransform(), {0, 0, 10, 10})->SetColor({1, 0, 0, 1});
  Image* parent = AddImage("Parent", canvas->GetTransform(), {0, 0, 10, 10});
  parent->SetColor({0, 1, 0, 1});
  AddImage("Child", parent->GetTransform(), {0, 0, 10, 10})->SetColor({0, 0, 1, 0.5f});
  auto* group = parent->GetGameObject().AddComponent<CanvasGroup>();
  group->Alpha = 0.5f;
  Image* hidden = AddImage("Hidden", canvas->GetTransform(), {0, 0, 10, 10});
  hidden->SetAlpha(0.0f);

  engine::RenderFrame frame;
  frame.size = {800, 600};
  engine::BuildUiOverlay(world, frame);
  // Four images give three quads, because the one with zero alpha is left out. The assertion stops
  // the test before the indexing below could run past the end.
  ASSERT_EQ(frame.overlay.size(), 3u);
  EXPECT_EQ(frame.overlay[0].Quad()->color, engine::Color(0, 1, 0, 0.5f));
  // The group on the parent also fades its child: 0.5 of its own times 0.5 gives 0.25. The parent
  // goes from 1 to 0.5, and the image on the other canvas keeps its 1.
  EXPECT_EQ(frame.overlay[1].Quad()->color, engine::Color(0, 0, 1, 0.25f));
  EXPECT_EQ(frame.overlay[2].Quad()->color, engine::Color(1, 0, 0, 1));
}

}  // namespace
