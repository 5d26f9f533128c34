/*
 * Turns arrow clicks, horizontal swipes and key presses into steps of -1 or +1 raised through
 * Event_ArrowClicked, and a replay press into Event_Replay. Init stores the total and subscribes
 * the handlers; ShowArrows then works out which arrows to show from the current Tallo number, the
 * step and that total. The replay button is faded in by a tween and hidden again by ShowArrows or
 * by its own press.
 */
#include "gameplay/ui_arrows.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/input/input.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_alpha.h"
#include "gameplay/manager_game.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<UIArrows> REGISTER{"UIArrows", "Fennick.UIArrows"};

void SetShown(const engine::Ref<engine::Button>& button, bool shown) {
  if (engine::Button* b = button.Get()) b->GetGameObject().SetActive(shown);
}
}  // namespace

void UIArrows::Fields(engine::FieldIO& io) {
  io("arrowPrevious", arrowPrevious);
  io("arrowNext", arrowNext);
  io("replayBtn", replayBtn);
  io("audioTutorial_arrows", audioTutorial_arrows);
  io("idleLimit", idleLimit);
}

void UIArrows::State(engine::FieldIO& io) {
  io("count", count);
  io("previousShown", IsShown(arrowPrevious));
  io("nextShown", IsShown(arrowNext));
  io("replayShown", IsReplayShown());
}

bool UIArrows::IsShown(const engine::Ref<engine::Button>& button) {
  const engine::Button* b = button.Get();
  return b && b->GetGameObject().ActiveInHierarchy();
}

bool UIArrows::IsReplayShown() const {
  return IsShown(replayBtn);
}

// ShowReplayButton's fade has the button as its target, so cancelling by that target stops a
// running fade from overwriting the alpha set here.
void UIArrows::SetReplayAlpha(float alpha) {
  if (engine::Button* b = replayBtn.Get()) {
    GetServices().Tweens().CancelAll(b);
    engine::SetUiAlpha(b->GetGameObject(), alpha);
  }
}

void UIArrows::OnCreate() {
  // Only the alpha changes here; the ShowArrows(0) call in Init deactivates the button if it is
  // still active.
  SetReplayAlpha(0.0f);
}

void UIArrows::Init(int32_t total) {
  // The total must be stored before ShowArrows, which compares against it.
  count = total;
  ShowArrows(0);
  if (engine::Button* b = arrowPrevious.Get())
    b->OnClick.AddUnique(this, &UIArrows::OnClick_Previous);
  if (engine::Button* b = arrowNext.Get()) b->OnClick.AddUnique(this, &UIArrows::OnClick_Next);
  if (engine::Button* b = replayBtn.Get()) b->OnClick.AddUnique(this, &UIArrows::OnClick_Replay);
  if (engine::InputSystem* input = GetServices().FindInput()) {
    input->Swiped.AddUnique(this, &UIArrows::OnSwipe);
  }
}

int32_t UIArrows::ShowArrows(int32_t dir) {
  // With count 10, Tallo 9 and dir 1, n is 10: previous is shown and next is hidden. A dir of 0
  // refreshes the arrows for the current Tallo.
  const int32_t n = dir + ManagerGame::TALLO_NUMBER();
  SetShown(arrowPrevious, n > 1);
  SetShown(arrowNext, n < count);
  if (IsReplayShown()) {
    SetReplayAlpha(0.0f);
    SetShown(replayBtn, false);
  }
  return n;
}

void UIArrows::ShowReplayButton(float delay) {
  engine::Button* b = replayBtn.Get();
  if (b) {
    // Alpha goes to 0 before activation, so the button can't appear at full strength while the
    // delay runs.
    SetReplayAlpha(0.0f);
    SetShown(replayBtn, true);
    engine::GameObject* go = &b->GetGameObject();
    GetServices()
        .Tweens()
        .To([go] { return engine::GetUiAlpha(*go); }, [go](float a) { engine::SetUiAlpha(*go, a); },
            1.0f, 0.5f)
        .Ease(engine::Ease::OutQuad)
        .Delay(delay)
        .Target(b, b->GetAliveToken());
  }
  SetShown(arrowNext, false);
}

void UIArrows::StarListeningForIdle() {}

void UIArrows::OnClick_Previous() {
  if (Event_ArrowClicked.HasSubscribers()) Event_ArrowClicked.Raise(-1);
}

void UIArrows::OnClick_Next() {
  if (Event_ArrowClicked.HasSubscribers()) Event_ArrowClicked.Raise(1);
}

void UIArrows::OnClick_Replay() {
  // The button is hidden before the event is raised, so a handler that shows it again isn't undone
  // afterwards.
  SetReplayAlpha(0.0f);
  SetShown(replayBtn, false);
  if (Event_Replay.HasSubscribers()) Event_Replay.Raise();
}

void UIArrows::OnSwipe(glm::vec2 delta) {
  // A leftward swipe means next, and a purely vertical one reports nothing. Unlike the keys,
  // swipes are reported whichever arrows are shown.
  if (delta.x < 0.0f) {
    if (Event_ArrowClicked.HasSubscribers()) Event_ArrowClicked.Raise(1);
  } else if (delta.x > 0.0f) {
    if (Event_ArrowClicked.HasSubscribers()) Event_ArrowClicked.Raise(-1);
  }
}

void UIArrows::OnKeyDown(const std::string& key) {
  // The keys stand for the arrows, so they act only while their arrow is shown.
  if (key == "Left" && IsShown(arrowPrevious)) OnClick_Previous();
  if (key == "Right" && IsShown(arrowNext)) OnClick_Next();
}

}  // namespace Fennick
