#pragma once
// A pop-up with the game's trailer over a dimmed background, a close button and buy
// buttons. Buying leads through the grown-ups gate to the game's store page; a second,
// hidden buy button becomes usable only after a delay. Closing tweens the pop-up away
// and removes it with any gate it opened.

#include "engine/event.h"
#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "frontend/gate_opener.h"

namespace engine {
class Button;
class Image;
class RectTransform;
}  // namespace engine
class ParentGate;
class UIVideoPlayer;

class VideoTrailer : public engine::Component {
 public:
  static constexpr float GATE_REMOVE_DELAY = 0.4f;

  engine::Event<> Event_OpenURL;
  engine::Event<> Event_Closed;

  void OnClick_Close();
  void OnClick_OpenStoreLink();
  UIVideoPlayer* GetUIVideoPlayer() const { return uiVideoPlayer.Get(); }
  ParentGate* OpenGate() const { return parentGate.Get(); }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Routine Open();
  void OnGateSuccess(bool success);
  void OnGateClose();
  void RemoveGate(float delay = GATE_REMOVE_DELAY);

  engine::Ref<engine::Image> modalBlock;
  engine::Ref<engine::RectTransform> panel;
  engine::Ref<engine::Button> buyBtn;
  float transitionDuration = 0.4f;
  std::string soundPop;
  engine::Ref<engine::Button> hiddenBuyButton;
  float hiddenBuyButtonDelay = 20.0f;
  engine::Ref<UIVideoPlayer> uiVideoPlayer;
  engine::Ref<engine::GameObject> parentGateTemplate;
  float bgAlpha = 1.0f;
  frontend::GateOpener parentGate;
  bool closing = false;
};

// A button action that opens the trailer pop-up from its prefab (one at a time).
class TrailerOpener : public engine::Component {
 public:
  void OnClick_Open();
  void Fields(engine::FieldIO& io) override;

 private:
  engine::AssetRef trailerPrefab;
  engine::Ref<engine::Transform> parent;
};
