/*
 * Drives one Tallo's body animation, cube lights and voice, and passes taps on as events. Init has
 * to run first: it collects the parts, hashes the trigger names and sets hasAnimator and hasVoice,
 * which the animation and AudioPlay calls test before doing anything. Animations run as routines
 * that fire a trigger, wait, and raise Event_AnimationComplete with the trigger's hash. The voice
 * calls pick one of two players by the language selected at that moment.
 */
#include "gameplay/tallo_controller.h"

#include <algorithm>

#include "character/localised_audio.h"
#include "character/tallo.h"
#include "character/tallo_cube.h"
#include "common/extensions.h"
#include "engine/anim/animator.h"
#include "engine/fields.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/services.h"
#include "media/tallo_lipsync_audio.h"

namespace Fennick {

// Shared by all controllers, so a celebration on one Tallo moves the variant on for the next,
// whichever Tallo performs it.
int32_t TalloController::ANIMATION_CELEBRATION_INDEX = 0;

void TalloController::State(engine::FieldIO& io) {
  io("talloNum", talloNum);
  io("glowCount", glowCount);
  io("litCubes", LitCubes());
  io("isInteractive", isInteractive);
}

void TalloController::OnDestroy() {
  bodyAnimator.Reset();
}

// Can be called again after a shape change: the parts are looked up afresh and the cube list is
// replaced, while reportedMissing carries over.
void TalloController::Init(Quillon::Tallo::Tallo* value) {
  tallo = value;
  if (!value) return;
  talloNum = value->TalloNum();
  engine::GameObject* body = value->Body();
  bodyAnimator = body ? body->GetComponent<engine::Animator>() : nullptr;
  lipsyncManager = value->AudioLipsync();
  _localisedAudio = GetGameObject().GetComponent<LocalisedAudio>();
  hasAnimator = bodyAnimator.Get() != nullptr;
  // Both voice players are required whatever the language; with either missing, the AudioPlay
  // calls do nothing.
  hasVoice = lipsyncManager.Get() != nullptr && _localisedAudio.Get() != nullptr;
  // A missing part is reported once, not again at each shape change. A Tallo that could
  // not be built at all has said why already (its shape data); its parts are not missing.
  const bool report = !reportedMissing && value->IsCreated();
  // Updated only after report is worked out; the other way round, the first failure would silence
  // its own message.
  reportedMissing = reportedMissing || !hasAnimator || !hasVoice;
  if (!hasAnimator && report) {
    engine::Log::Error("[TalloController] Init: the Tallo has no body animator. TL=" +
                       std::to_string(talloNum));
  }
  if (!hasVoice && report) {
    engine::Log::Error(
        "[TalloController] Init: the Tallo has no voice component. TL=" + std::to_string(talloNum) +
        (lipsyncManager ? ", Missing=LocalisedAudio" : ", Missing=TalloLipsyncAudio"));
  }
  // An animator without a controller has reported its file; its parameters are not
  // missing one by one.
  engine::Animator* animator = bodyAnimator.Get();
  if (animator && animator->Controller() && report) {
    for (const char* name :
         {ANIMATION_TRIGGER_WAVE, ANIMATION_TRIGGER_WELCOME, ANIMATION_TRIGGER_CELEBRATION}) {
      if (!Quillon::Extensions::ContainsParam(*animator, name)) {
        engine::Log::Error(std::string("[TalloController] Animator does not contain param:") +
                           name);
      }
    }
  }
  // The hashes are public so that a listener can compare them with the one in
  // Event_AnimationComplete and tell which animation ended.
  HashWave = engine::Animator::StringToHash(ANIMATION_TRIGGER_WAVE);
  HashWelcome = engine::Animator::StringToHash(ANIMATION_TRIGGER_WELCOME);
  HashCelebration = engine::Animator::StringToHash(ANIMATION_TRIGGER_CELEBRATION);
  cubes = value->CubesList;
}

// Steps through 0 to 5 and then back to 0: the maximum is itself a valid index.
void TalloController::IncrementCelebrationIndex() {
  ANIMATION_CELEBRATION_INDEX += 1;
  if (ANIMATION_CELEBRATION_INDEX > ANIMATION_CELEBRATION_MAX) ANIMATION_CELEBRATION_INDEX = 0;
}

void TalloController::PlayAnimationWave(float delay) {
  if (!hasAnimator) return;
  animationRoutine = StartRoutine(PlayAnimation(HashWave, delay));
}

void TalloController::PlayAnimationCelebration(float delay) {
  if (!hasAnimator) return;
  if (engine::Animator* animator = bodyAnimator.Get()) {
    // Set before the routine fires the trigger, so the variant is already in place when the
    // animator reacts to it.
    animator->SetInteger(CELEBRATION_PARAMETER, ANIMATION_CELEBRATION_INDEX);
  }
  IncrementCelebrationIndex();
  animationRoutine = StartRoutine(PlayAnimation(HashCelebration, delay));
}

engine::Routine TalloController::PlayAnimation(int32_t animationTriggerHash, float delay) {
  co_await engine::WaitForSeconds(delay);
  engine::Animator* animator = bodyAnimator.Get();
  // The body may have been destroyed during the delay; the routine then ends without raising a
  // completion.
  if (!animator) co_return;
  animator->SetTrigger(animationTriggerHash);
  const engine::AnimatorStateInfo info = animator->GetCurrentStateInfo(0);
  // At least 0.2 s: a length of 0.5 at normalizedTime 0 gives 0.1 and is raised to 0.2, while a
  // length of 2 gives 1.6.
  const float wait = std::max(0.2f, info.length + info.normalizedTime - 0.4f);
  co_await engine::WaitForSeconds(wait);
  if (Event_AnimationComplete.HasSubscribers())
    Event_AnimationComplete.Raise(this, animationTriggerHash);
}

// Lights the first count cubes and leaves the others as they are, so going to a lower count needs
// ResetGlow first. glowCount keeps the number asked for: Glow(5) on three cubes reaches three and
// stores 5, Glow(-1) reaches none and stores -1.
void TalloController::Glow(int32_t count) {
  glowCount = count;
  const int32_t n = static_cast<int32_t>(cubes.size());
  const int32_t limit = std::max(count, 0);
  for (int32_t i = 0; i < n && i < limit; ++i) {
    if (Quillon::Tallo::TalloCube* cube = cubes[static_cast<size_t>(i)].Get()) {
      cube->Glow(i, n, n == 7);
    }
  }
}

void TalloController::ResetGlow() {
  for (auto& ref : cubes) {
    if (Quillon::Tallo::TalloCube* cube = ref.Get()) cube->ResetGlow();
  }
  glowCount = 0;
}

// Counts from the scene, not from glowCount: a cube is lit when its child named Glow has its own
// active flag set. A cube that is gone or lacks that child counts as dark.
int32_t TalloController::LitCubes() const {
  int32_t lit = 0;
  for (const auto& ref : cubes) {
    const Quillon::Tallo::TalloCube* cube = ref.Get();
    const engine::Transform* glow = cube ? cube->GetTransform().Find("Glow") : nullptr;
    if (glow && glow->GetGameObject().ActiveSelf()) ++lit;
  }
  return lit;
}

// Exactly "en" speaks lip-synced on the face; every other code the localised groups.
bool TalloController::UsesLipsync() const {
  return GetServices().Localization().SelectedLocale().code == "en";
}

void TalloController::AudioPlayHello() {
  if (!hasVoice) return;
  if (UsesLipsync()) {
    lipsyncManager->PlayHelloVO();
  } else {
    _localisedAudio->PlayHelloVO(0.0f);
  }
}

void TalloController::AudioPlayCatchphrase(float delay) {
  if (!hasVoice) return;
  if (UsesLipsync()) {
    lipsyncManager->PlayRandomCatchphraseVO(delay);
  } else {
    _localisedAudio->PlayCatchphraseVO(delay);
  }
}

void TalloController::AudioPlayCount(int32_t number) {
  if (!hasVoice) return;
  if (UsesLipsync()) {
    lipsyncManager->PlayCountingVO(number);
  } else {
    _localisedAudio->PlayCountingVO(number);
  }
}

// The localised voice is fire and forget: only the lip-synced one is stopped.
void TalloController::StopVO() {
  if (Quillon::Tallo::TalloLipsyncAudio* lipsync = lipsyncManager.Get()) lipsync->Stop();
}

void TalloController::OnPointerClick(const engine::PointerEventData&) {
  // isInteractive starts false, so taps are dropped, not kept for later, until
  // EnableInteractivity(true).
  if (isInteractive && Event_Click.HasSubscribers()) Event_Click.Raise(this);
}

void TalloController::OnPointerDown(const engine::PointerEventData&) {
  if (isInteractive && Event_Press.HasSubscribers()) Event_Press.Raise(this);
}

}  // namespace Fennick
