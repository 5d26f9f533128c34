#pragma once
// Stops a button or event trigger from being pressed twice in quick succession: the
// first interaction locks the control for delayEnable seconds.

#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class Button;
class EventTrigger;
}  // namespace engine

namespace Quillon {

class SingleClick : public engine::Component {
 public:
  // Bound in the scene to the control's click or pointer event.
  void OnInteraction();
  void EnableInteraction() { Toggle(true); }
  void DisableInteraction() { Toggle(false); }
  bool IsInteractive() const { return isInteractive; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Toggle(bool value);

  float delayEnable = 2.0f;
  bool isInteractive = true;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::EventTrigger> eventTrigger;
};

}  // namespace Quillon
