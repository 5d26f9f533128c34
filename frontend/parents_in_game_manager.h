#pragma once
// The grown-ups' settings: switches for the voice and sound effects, the music and the
// count captions, and the way back to the title screen (a fade, then Title). Opening
// the screen shows the current values without acting on them.

#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class Slider;
}

namespace Fennick {

class ScreenFadeTransition;

class ParentsInGameManager : public engine::Component {
 public:
  static constexpr const char* KEY_COUNT_CAPTIONS = "COUNT_CAPTIONS";

  void MuteVoiceSFX();
  void MuteMusic();
  void SetCountCaptions();
  void Close();
  bool IsClosing() const { return closing; }

  void Fields(engine::FieldIO& io) override;

 protected:
  void OnEnable() override;
  void OnStart() override;

 private:
  void OnCloseCompelte();

  engine::Ref<engine::Slider> sliderVoiceSFX;
  engine::Ref<engine::Slider> sliderMusic;
  engine::Ref<engine::Slider> sliderCaptions;
  engine::Ref<ScreenFadeTransition> screenFadeTransition;
  bool closing = false;
};

}  // namespace Fennick
