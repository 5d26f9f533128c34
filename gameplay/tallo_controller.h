#pragma once
// The game's handle on one Tallo: wave and celebration on its body animator, a count of
// glowing cubes, the voice in the selected language, and taps while it is interactive.
//
// A Tallo without a body animator or a voice component logs one error at Init; the
// calls that need the missing part are then skipped.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/input/pointer_handler.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {
class Animator;
}

class LocalisedAudio;

namespace Quillon::Tallo {
class Tallo;
class TalloCube;
class TalloLipsyncAudio;
}  // namespace Quillon::Tallo

namespace Fennick {

class TalloController : public engine::Component, public engine::PointerHandler {
 public:
  static int32_t ANIMATION_CELEBRATION_INDEX;
  static constexpr int32_t ANIMATION_CELEBRATION_MAX = 5;
  static constexpr const char* ANIMATION_TRIGGER_WAVE = "TriggerWave";
  static constexpr const char* ANIMATION_TRIGGER_WELCOME = "TriggerWelcome";
  static constexpr const char* ANIMATION_TRIGGER_CELEBRATION = "TriggerCelebration";
  static constexpr const char* CELEBRATION_PARAMETER = "intCelebration";

  engine::Event<TalloController*> Event_Click;
  engine::Event<TalloController*> Event_Press;
  engine::Event<TalloController*, int32_t> Event_AnimationComplete;

  int32_t HashWave = 0;
  int32_t HashWelcome = 0;
  int32_t HashCelebration = 0;

  void Init(Quillon::Tallo::Tallo* tallo);
  void PlayAnimationWave(float delay);
  void PlayAnimationCelebration(float delay);
  void Glow(int32_t count);
  void ResetGlow();
  void AudioPlayHello();
  void AudioPlayCatchphrase(float delay);
  void AudioPlayCount(int32_t number);
  void StopVO();
  void EnableInteractivity(bool value) { isInteractive = value; }

  int32_t TalloNum() const { return talloNum; }
  int32_t GlowCount() const { return glowCount; }
  bool IsInteractive() const { return isInteractive; }
  Quillon::Tallo::Tallo* GetTallo() const { return tallo.Get(); }
  // How many cubes glow now.
  int32_t LitCubes() const;

  void OnPointerClick(const engine::PointerEventData& data) override;
  void OnPointerDown(const engine::PointerEventData& data) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnDestroy() override;

 private:
  static void IncrementCelebrationIndex();
  bool UsesLipsync() const;
  // The voice services, through one place each until they are connected.
  void PlayLipsyncVoice(const std::string& call, float delay, int32_t number);
  void PlayLocalisedVoice(const std::string& call, float delay, int32_t number);
  engine::Routine PlayAnimation(int32_t animationTriggerHash, float delay);

  int32_t talloNum = 0;
  int32_t glowCount = 0;
  engine::Ref<Quillon::Tallo::Tallo> tallo;
  engine::Ref<engine::Animator> bodyAnimator;
  engine::Ref<Quillon::Tallo::TalloLipsyncAudio> lipsyncManager;
  engine::Ref<LocalisedAudio> _localisedAudio;
  engine::RoutineHandle animationRoutine;
  std::vector<engine::Ref<Quillon::Tallo::TalloCube>> cubes;
  bool isInteractive = false;
  bool hasAnimator = false;
  bool hasVoice = false;
  bool reportedMissing = false;
};

}  // namespace Fennick
