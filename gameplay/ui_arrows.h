#pragma once
// The game's navigation: previous and next arrows, a horizontal swipe anywhere, the
// Left and Right keys (as the arrows they stand for) and the replay button shown after
// the last Tallo. It only reports the child's wish; the game manager moves.

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "engine/event.h"
#include "engine/input/pointer_handler.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class Button;
}

namespace Fennick {

class UIArrows : public engine::Component, public engine::KeyHandler {
 public:
  // -1 for previous, +1 for next.
  engine::Event<int32_t> Event_ArrowClicked;
  engine::Event<> Event_Replay;

  void Init(int32_t count);
  // Shows the arrows for the number the move of `dir` leads to, and returns it.
  int32_t ShowArrows(int32_t dir);
  void ShowReplayButton(float delay);
  void StarListeningForIdle();
  void OnClick_Previous();
  void OnClick_Next();
  // What the replay button does when pressed (also the keyboard's).
  void OnClick_Replay();
  bool IsReplayShown() const;

  void OnKeyDown(const std::string& key) override;
  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  void OnSwipe(glm::vec2 delta);
  void SetReplayAlpha(float alpha);
  static bool IsShown(const engine::Ref<engine::Button>& button);

  engine::Ref<engine::Button> arrowPrevious;
  engine::Ref<engine::Button> arrowNext;
  engine::Ref<engine::Button> replayBtn;
  int32_t count = 0;
  std::string audioTutorial_arrows;
  float idleCounter = 0.0f;
  float idleLimit = 5.0f;
  bool playedAudio = false;
};

}  // namespace Fennick
