#pragma once
// Shows the grown-ups area (optionally behind a gate of its own) and closes it back to
// the title screen. Its reset button asks first and, on the positive answer, clears the
// player's progress on the device (the current Tallo and the tutorial flag); the rate
// prompt's after-reset alert confirms it.

#include "engine/event.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "frontend/gate_opener.h"

namespace Fennick {
class ParentsInGameManager;
}
class ParentGate;
class ParentSection;
class RateMe;

class ParentsManager : public engine::Component {
 public:
  static constexpr const char* KEY_TALLO_NUMBER = "KEY_TALLO_NUMBER";
  static constexpr const char* KEY_SEEN_TUTORIAL = "SEEN_TUTORIAL";

  engine::Event<> Action_Closed;
  engine::Event<> Action_ResetGame;

  void Show();
  void OnCloseClick();
  void OnClickResetGame();
  // The positive answer to the reset question.
  void ResetProgress();
  ParentGate* OpenGate() const { return parentGate.Get(); }
  bool IsClosing() const { return closing; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void OnGateSuccess(bool success);
  void OnGateClose();
  void ShowSection();
  void OnSectionChanged(const std::string& title);
  void Close();

  engine::Ref<ParentSection> parentSection;
  engine::Ref<engine::GameObject> parentGateTemplate;
  bool showOnStart = true;
  bool skipParentGate = false;
  engine::Ref<RateMe> rateMe;
  engine::Ref<Fennick::ParentsInGameManager> inGameManager;
  frontend::GateOpener parentGate;
  bool closing = false;
};
