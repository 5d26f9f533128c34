/*
 * Takes one figure through its cycle. Show pops it up and opens it to taps, Press counts it once
 * and raises Event_Press, ShowHighlight lights it up when its owner calls for it, and Hide shrinks
 * it, resets it and raises Event_Hidden. The flags shown, isInteractive and counted hold the stage
 * it is in. Show and Hide both call CancelPending before starting new work, so a late sound, tween
 * or routine of one stage can't disturb the next.
 */
#include "gameplay/item.h"

#include <algorithm>
#include <cmath>

#include "character/tallo_globals.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_manager.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/particles/particle_system.h"
#include "engine/random.h"
#include "engine/render/sprite_renderer.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/tween_transform.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<Item> REGISTER{"Item", "Fennick.Item"};

void SetActive(const engine::Ref<engine::SpriteRenderer>& layer, bool active) {
  if (engine::SpriteRenderer* r = layer.Get()) r->GetGameObject().SetActive(active);
}

void SetActive(const engine::Ref<engine::ParticleSystem>& system, bool active) {
  if (engine::ParticleSystem* p = system.Get()) p->GetGameObject().SetActive(active);
}

// Takes the current colour first so that only the alpha changes.
void SetAlpha(engine::SpriteRenderer& layer, float alpha) {
  engine::Color c = layer.GetColor();
  c.a = alpha;
  layer.SetColor(c);
}

// Fades a layer's alpha (its colour kept) and stops with the layer.
void FadeAlpha(engine::SpriteRenderer& layer, float to, float duration, engine::Ease ease) {
  // The lambdas hold a plain pointer, so the tween carries the layer's alive token. Keying it to
  // the layer also lets CancelPending find it.
  engine::SpriteRenderer* r = &layer;
  layer.GetServices()
      .Tweens()
      .Alpha([r] { return r->GetColor(); }, [r](engine::Color c) { r->SetColor(c); }, to, duration)
      .Ease(ease)
      .Target(r, r->GetAliveToken());
}

// Three indexes share a row and the result stays between 1 and 4: 0 to 5 give 1, 6 to 8 give 2, 9
// to 11 give 3, and 12 or more give 4.
int32_t RowValue(int32_t t) {
  if (t <= 0) return 1;
  const int32_t q = t / 3;
  return q == 0 ? 1 : std::min(q, 4);
}
}  // namespace

void Item::Fields(engine::FieldIO& io) {
  io("showDuration", showDuration);
  io("colorChangeDuration", colorChangeDuration);
  io("face", face);
  io("shadow", shadow);
  io("outline", outline);
  io("eyeLid", eyeLid);
  io("eyeCover", eyeCover);
  io("eyeL", eyeL);
  io("eyeR", eyeR);
  io("highlight", highlight);
  io("lips", lips);
  io("figureRoot", figureRoot);
  io("is10", is10);
  io("colors", colors);
  io("particlesShow", particlesShow);
  io("particlesMove", particlesMove);
  io("particlesComplete", particlesComplete);
  io("sfxDottleAppear", sfxDottleAppear);
  io("sfxDottleClick", sfxDottleClick);
  io("animator", animator);
}

void Item::State(engine::FieldIO& io) {
  io("shown", shown);
  io("isInteractive", isInteractive);
  io("counted", counted);
  io("talloId", talloId);
  io("clickCountId", clickCountId);
}

void Item::OnCreate() {
  Reset();
  // Runs once only, because SortZ adds to the sorting orders and a second call would shift them
  // again.
  SortZ();
}

void Item::OnDestroy() {
  CancelPending();
}

// The resting state: scale 0, which Hide also tests for, with the extra layers and particles off.
// The shadow gets back the alpha that Press faded away. The position is left alone; the owner
// restores it on Event_Hidden.
void Item::Reset() {
  GetTransform().SetLocalScale(glm::vec3(0.0f));
  SetAwake(false);
  SetActive(highlight, false);
  SetActive(lips, false);
  SetActive(outline, false);
  if (engine::SpriteRenderer* s = shadow.Get()) SetAlpha(*s, 0.2f);
  SetActive(particlesShow, false);
  SetActive(particlesMove, false);
  SetActive(particlesComplete, false);
}

// Switches the animator along with the drawing, so it doesn't run for a figure at rest.
void Item::SetAwake(bool awake) {
  if (engine::GameObject* root = figureRoot.Get()) root->SetActive(awake);
  if (engine::Animator* a = animator.Get()) a->SetEnabled(awake);
}

void Item::SortZ() {
  // Nearer figures (more negative z) draw over those behind; halves go to the even
  // neighbour.
  const int d = static_cast<int>(std::nearbyint(GetTransform().Position().z * -10.0f));
  // Each layer moves by the same amount, which keeps their order within the figure. With z =
  // -0.25, 2.5 rounds to 2 and the shift is 3; with z = -0.75, 7.5 rounds to 8 and the shift is 9.
  // The shadow isn't in the list and keeps its own order.
  for (const auto* layer : {&face, &outline, &eyeLid, &eyeL, &eyeR, &eyeCover, &highlight, &lips}) {
    if (engine::SpriteRenderer* r = layer->Get()) r->SortingOrder = r->SortingOrder + 1 + d;
  }
}

void Item::SetClickData(int32_t currentTallo, int32_t currentCount) {
  talloId = currentTallo;
  clickCountId = currentCount;
}

// Picks the colour number and the row of shades. Figures of 7 take colours 1 to 7 in turn. From 10
// to 19 the first ten figures take colour 10 and the rest the colour of the remainder, so figure
// 11 of 13 gets colour 3. For 17 the remainder is again one colour each: figure 12 gets 3.
Item::ColorChoice Item::ChooseColor(int32_t talloNum, int32_t itemIndex) {
  int32_t c = talloNum;
  if (talloNum == 20) {
    c = 20;
  } else if (talloNum == 7) {
    c = itemIndex + 1;
  } else if (talloNum >= 10 && talloNum <= 19) {
    if (itemIndex <= 9) {
      c = 10;
    } else if (talloNum == 17) {
      c = itemIndex - 9;
    } else {
      c = talloNum - 10;
    }
  }
  // For 19 the rows start again after the first ten: figure 12 counts as 2 and gets row 1, where
  // it would otherwise get row 4.
  const int32_t t = (talloNum == 19 && itemIndex >= 10) ? itemIndex - 10 : itemIndex;
  return {c, RowValue(t)};
}

void Item::SetColor(int32_t talloNum, int32_t itemIndex) {
  using Quillon::Tallo::TalloGlobals;
  const ColorChoice choice = ChooseColor(talloNum, itemIndex);
  const engine::Color faceColor = TalloGlobals::GetColor(choice.colorNumber, choice.row);
  const engine::Color glowColor = TalloGlobals::GetColorGlow(choice.colorNumber, choice.row);
  if (engine::SpriteRenderer* r = face.Get()) r->SetColor(faceColor);
  if (engine::SpriteRenderer* r = eyeCover.Get()) r->SetColor(faceColor);
  if (engine::SpriteRenderer* r = highlight.Get()) r->SetColor(glowColor);
  // Sorted first, because a glow channel can be darker than the face channel and the range needs
  // its lower end first.
  const auto between = [](float a, float b) {
    return engine::Random::Range(std::min(a, b), std::max(a, b));
  };
  const float red = between(faceColor.r, glowColor.r);
  const float green = between(faceColor.g, glowColor.g);
  const float blue = between(faceColor.b, glowColor.b);
  // Below 10 the particles get a random mix of face and glow, drawn channel by channel; from 10 up
  // they take the plain face colour. Both particle systems share the one result.
  const engine::Color particle = talloNum < 10
                                     ? engine::Color(red, green, blue, 1.0f)
                                     : engine::Color(faceColor.r, faceColor.g, faceColor.b, 1.0f);
  if (engine::ParticleSystem* p = particlesShow.Get()) p->SetStartColor(particle);
  if (engine::ParticleSystem* p = particlesMove.Get()) p->SetStartColor(particle);
}

void Item::ShufflePosition() {
  GetTransform().SetLocalPosition(
      {engine::Random::Range(0.0f, 10.0f), 0.0f, engine::Random::Range(-2.0f, 25.0f)});
}

// Each kind of work has its own key: the scale tweens belong to the transform, the delayed sound
// to this component, and the fades to their layers. Routines are stopped separately, and their
// handles cleared so that a later call doesn't stop them again.
void Item::CancelPending() {
  engine::TweenEngine& tweens = GetServices().Tweens();
  engine::CancelTweens(tweens, GetTransform());
  tweens.CancelAll(this);
  for (const auto* layer : {&highlight, &outline, &shadow}) {
    if (engine::SpriteRenderer* r = layer->Get()) tweens.CancelAll(r);
  }
  if (sparkleRoutine.IsSet()) StopRoutine(sparkleRoutine);
  if (trailRoutine.IsSet()) StopRoutine(trailRoutine);
  sparkleRoutine = {};
  trailRoutine = {};
}

void Item::PlaySound(const std::string& group) {
  if (group.empty()) return;
  GetServices().Audio().Play(group, 1.0f, 0.0f, &GetGameObject());
}

void Item::Show(int32_t talloNum, int32_t index) {
  // Comes first because a shrink still running from Hide would end in Reset and wipe out the
  // figure being shown.
  CancelPending();
  SetAwake(true);
  shown = true;
  counted = false;
  isInteractive = false;
  SetColor(talloNum, index);
  if (engine::Animator* a = animator.Get()) a->Play(STATE_IDLE);
  // Only the groups of ten and more wear lips: entry 0 for 10 to 19, entry 1 for 20.
  if (is10 && talloNum >= 10) {
    const size_t entry = static_cast<size_t>(talloNum / 10 - 1);
    if (engine::SpriteRenderer* l = lips.Get()) {
      l->GetGameObject().SetActive(true);
      // With no matching entry the lips keep the colour they have.
      if (entry < colors.size()) l->SetColor(colors[entry]);
    }
  }
  // Figure 0 starts at once, figure 4 after 0.4 to 0.8 s. The ranges overlap, so neighbours may
  // swap their order now and then.
  const float delay = engine::Random::Range(0.1f, 0.2f) * static_cast<float>(index);
  engine::TweenEngine& tweens = GetServices().Tweens();
  const engine::AliveToken self = GetAliveToken();
  engine::Scale(tweens, GetTransform(), glm::vec3(1.0f), showDuration)
      .Ease(engine::Ease::OutBack)
      .Delay(delay)
      .OnComplete([this, self] {
        // Taps count only from here on, once the delay and the whole pop are over.
        if (engine::IsAlive(self)) isInteractive = true;
      });
  sparkleRoutine = StartRoutine(ShowSparkle(delay));
  // The appear sound waits here rather than in the audio manager, so a hide can still
  // take it back.
  tweens.DelayedCall(
      delay, [this] { PlaySound(sfxDottleAppear); }, this, self);
}

engine::Routine Item::ShowSparkle(float delay) {
  // Starts the sparkle 0.05 s ahead of the pop; the max keeps the wait from going negative for the
  // first figure.
  co_await engine::WaitForSeconds(std::max(0.0f, delay - 0.05f));
  if (engine::ParticleSystem* p = particlesShow.Get()) {
    p->GetGameObject().SetActive(true);
    p->Play();
  }
}

void Item::OnPointerDown(const engine::PointerEventData&) {
  Press();
}

void Item::Press() {
  // Refuses taps before the pop has ended, after the figure has been counted, and once it is
  // hiding. Clearing the flag at once means that a second tap can't count the figure twice.
  if (!isInteractive) return;
  isInteractive = false;
  counted = true;
  engine::TweenEngine& tweens = GetServices().Tweens();
  engine::Scale(tweens, GetTransform(), glm::vec3(1.1f), 0.05f)
      .Ease(engine::Ease::InOutQuart)
      .Loops(1, engine::LoopType::PingPong);
  trailRoutine = StartRoutine(Trail());
  if (engine::SpriteRenderer* s = shadow.Get()) FadeAlpha(*s, 0.0f, 0.1f, engine::Ease::OutQuad);
  if (engine::Animator* a = animator.Get()) a->SetTrigger(TRIGGER_STILL);
  PlaySound(sfxDottleClick);
  // Raised last, when the flags are set and the figure's own effects have started, as the listener
  // may read its state or move it.
  if (Event_Press.HasSubscribers()) Event_Press.Raise(this);
}

// Runs from 0.1 s to 0.4 s after the press. The particle system is looked up again after the
// second wait, since it may have gone in the meantime.
engine::Routine Item::Trail() {
  co_await engine::WaitForSeconds(0.1f);
  engine::ParticleSystem* p = particlesMove.Get();
  if (!p) co_return;
  p->GetGameObject().SetActive(true);
  p->Play();
  co_await engine::WaitForSeconds(0.3f);
  if ((p = particlesMove.Get())) p->Stop();
}

void Item::ShowHighlight() {
  for (const auto* layer : {&highlight, &outline}) {
    engine::SpriteRenderer* r = layer->Get();
    if (!r) continue;
    r->GetGameObject().SetActive(true);
    // A previous cycle leaves these layers at full alpha, so they are set to 0 before fading in;
    // otherwise they would flash.
    SetAlpha(*r, 0.0f);
    FadeAlpha(*r, 1.0f, colorChangeDuration, engine::Ease::OutQuad);
  }
}

void Item::ShowStarParticles() {
  if (engine::ParticleSystem* p = particlesComplete.Get()) {
    p->GetGameObject().SetActive(true);
    p->Play();
  }
}

void Item::Hide() {
  // Set before the early return, so a figure about to be destroyed refuses taps too. Such a figure
  // gets no new tweens and raises no event.
  isInteractive = false;
  if (GetGameObject().IsPendingDestroy()) return;
  const bool wasShown = shown;
  shown = false;
  CancelPending();
  // Both tests are needed. A figure that is no longer shown but still has some size was in the
  // middle of hiding, and CancelPending has just stopped that shrink; a new one must run, or
  // Event_Hidden would not follow.
  if (!wasShown && GetTransform().LocalScale() == glm::vec3(0.0f)) {
    // Never shown since the last hide: already at rest.
    Reset();
    if (Event_Hidden.HasSubscribers()) Event_Hidden.Raise(this);
    return;
  }
  const engine::AliveToken self = GetAliveToken();
  // The random delay lets the figures of a group vanish unevenly; each is gone within about 0.4 s.
  engine::Scale(GetServices().Tweens(), GetTransform(), glm::vec3(0.0f), 0.2f)
      .Delay(engine::Random::Range(0.0f, 0.2f))
      .OnComplete([this, self] {
        if (!engine::IsAlive(self)) return;
        // Reset goes before the event, so listeners find the figure at rest and can move it
        // unseen.
        Reset();
        if (Event_Hidden.HasSubscribers()) Event_Hidden.Raise(this);
      });
}

}  // namespace Fennick
