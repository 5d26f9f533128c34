#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/log.h"

namespace engine {

namespace {

constexpr uint32_t NONE = UINT32_MAX;
constexpr int64_t MAX_PASSES = INT32_MAX - 1;
constexpr double MAX_SKIPPED_PASSES = 0x1p62;

uint32_t SlotIndex(TweenId id) {
  return static_cast<uint32_t>(id.Value & 0xffffffffu);
}
uint32_t Generation(TweenId id) {
  return static_cast<uint32_t>(id.Value >> 32);
}

// std::lerp is exact at both ends, so a finished tween lands exactly on its target.
glm::vec3 Lerp(const glm::vec3& from, const glm::vec3& to, float u) {
  return {std::lerp(from.x, to.x, u), std::lerp(from.y, to.y, u), std::lerp(from.z, to.z, u)};
}

float NonNegative(float dt) {
  return dt > 0.0f ? dt : 0.0f;
}  // also maps NaN to 0

}  // namespace

// ---------------------------------------------------------------------------
// TweenBuilder

TweenBuilder& TweenBuilder::Ease(engine::Ease ease) {
  if (auto* tween = engine->FindConfigurable(id)) tween->ease = ease;
  return *this;
}

TweenBuilder& TweenBuilder::Overshoot(float overshoot) {
  if (auto* tween = engine->FindConfigurable(id)) tween->overshoot = overshoot;
  return *this;
}

TweenBuilder& TweenBuilder::Delay(float seconds) {
  auto* tween = engine->FindConfigurable(id);
  if (tween && !tween->started) tween->delay = NonNegative(seconds);
  return *this;
}

TweenBuilder& TweenBuilder::Loops(int count, LoopType type) {
  if (auto* tween = engine->FindConfigurable(id)) {
    // Counted in 64 bits and capped at an even count, so a huge ping-pong count still
    // ends at the start value.
    const int64_t passesPerLoop = type == LoopType::PingPong ? 2 : 1;
    const int64_t passes = std::max<int64_t>(count, 1) * passesPerLoop;
    tween->loopType = type;
    tween->passesLeft = count < 0 ? -1 : static_cast<int>(std::min<int64_t>(passes, MAX_PASSES));
  }
  return *this;
}

TweenBuilder& TweenBuilder::OnComplete(TweenFunction<void()> callback) {
  if (auto* tween = engine->FindConfigurable(id)) tween->onComplete = std::move(callback);
  return *this;
}

TweenBuilder& TweenBuilder::OnUpdate(TweenFunction<void(float)> callback) {
  if (auto* tween = engine->FindConfigurable(id)) tween->onUpdate = std::move(callback);
  return *this;
}

TweenBuilder& TweenBuilder::Target(const void* key, AliveToken token) {
  if (auto* tween = engine->FindConfigurable(id)) {
    tween->target = key;
    tween->token = std::move(token);
  }
  return *this;
}

TweenBuilder& TweenBuilder::Unscaled(bool unscaled) {
  if (auto* tween = engine->FindConfigurable(id)) tween->unscaled = unscaled;
  return *this;
}

// ---------------------------------------------------------------------------
// TweenEngine

TweenEngine::~TweenEngine() {
  // Captured objects die after the engine is empty, so a destructor that cancels
  // tweens finds nothing to cancel instead of a half-destroyed engine.
  auto doomed = std::move(chunks);
  chunks.clear();
  slotCount = 0;
  order.clear();
  freeSlots.clear();
  liveCount = 0;
}

void TweenEngine::SetCapacity(size_t newCapacity, TweenOverflow newOverflow) {
  capacity = newCapacity;
  overflow = newOverflow;
}

TweenBuilder TweenEngine::To(TweenFunction<void(float)> setter, float from, float to,
                             float duration) {
  Tween tween;
  tween.driven = FloatTarget{std::move(setter), {}};
  tween.from = from;
  tween.to = to;
  tween.duration = NonNegative(duration);
  return Add(std::move(tween));
}

TweenBuilder TweenEngine::To(TweenFunction<float()> getter, TweenFunction<void(float)> setter,
                             float to, float duration) {
  Tween tween;
  tween.driven = FloatTarget{std::move(setter), std::move(getter)};
  tween.to = to;
  tween.duration = NonNegative(duration);
  return Add(std::move(tween));
}

TweenBuilder TweenEngine::To(TweenFunction<void(glm::vec3)> setter, glm::vec3 from, glm::vec3 to,
                             float duration) {
  Tween tween;
  tween.driven = VectorTarget{std::move(setter), {}, from, to};
  tween.duration = NonNegative(duration);
  return Add(std::move(tween));
}

TweenBuilder TweenEngine::To(TweenFunction<glm::vec3()> getter,
                             TweenFunction<void(glm::vec3)> setter, glm::vec3 to, float duration) {
  Tween tween;
  tween.driven = VectorTarget{std::move(setter), std::move(getter), glm::vec3(0.0f), to};
  tween.duration = NonNegative(duration);
  return Add(std::move(tween));
}

TweenBuilder TweenEngine::Alpha(TweenFunction<Color()> getter, TweenFunction<void(Color)> setter,
                                float to, float duration) {
  Tween tween;
  tween.driven = AlphaTarget{std::move(getter), std::move(setter)};
  tween.to = to;
  tween.duration = NonNegative(duration);
  return Add(std::move(tween));
}

void TweenEngine::ReadStart(Tween& tween) {
  if (auto* f = std::get_if<FloatTarget>(&tween.driven); f && f->getter) {
    tween.from = f->getter();
  } else if (auto* v = std::get_if<VectorTarget>(&tween.driven); v && v->getter) {
    v->from = v->getter();
  } else if (auto* a = std::get_if<AlphaTarget>(&tween.driven); a && a->getter) {
    tween.from = a->getter().a;
  }
}

void TweenEngine::Apply(Tween& tween, float value) {
  if (auto* f = std::get_if<FloatTarget>(&tween.driven); f && f->setter) {
    f->setter(value);
  } else if (auto* v = std::get_if<VectorTarget>(&tween.driven); v && v->setter) {
    v->setter(Lerp(v->from, v->to, value));
  } else if (auto* a = std::get_if<AlphaTarget>(&tween.driven); a && a->getter && a->setter) {
    Color color = a->getter();
    color.a = value;
    a->setter(color);
  }
}

TweenBuilder TweenEngine::DelayedCall(float seconds, TweenFunction<void()> callback,
                                      const void* target, AliveToken token) {
  Tween tween;
  tween.delay = NonNegative(seconds);
  tween.onComplete = std::move(callback);
  tween.target = target;
  tween.token = std::move(token);
  return Add(std::move(tween));
}

TweenBuilder TweenEngine::Add(Tween tween) {
  if (liveCount >= capacity) {
    if (!overflowWarned) {
      overflowWarned = true;
      Log::Warning(
          "[TweenEngine] Add: more than " + std::to_string(capacity) + " tweens at once; " +
          (overflow == TweenOverflow::Grow ? "adding more anyway" : "new tweens are dropped"));
    }
    if (overflow == TweenOverflow::Drop) return {this, TweenId{}};
  }
  // Entries of ended tweens pile up in `order` when tweens are added and cancelled
  // between steps; drop them now and then.
  if (!stepping && order.size() > 2 * liveCount + 64) {
    std::erase_if(order, [this](TweenId id) { return Find(id) == nullptr; });
  }

  uint32_t index;
  if (!freeSlots.empty()) {
    index = freeSlots.back();
    freeSlots.pop_back();
  } else {
    index = slotCount++;
    if (index / CHUNK_SIZE >= chunks.size()) chunks.push_back(std::make_unique<Slot[]>(CHUNK_SIZE));
  }
  Slot& slot = SlotAt(index);
  slot.tween = std::move(tween);
  slot.live = true;
  ++liveCount;
  const TweenId id{(static_cast<uint64_t>(slot.generation) << 32) | index};
  order.push_back(id);
  return {this, id};
}

TweenEngine::Tween* TweenEngine::Find(TweenId id) {
  const uint32_t index = SlotIndex(id);
  if (!id.Valid() || index >= slotCount) return nullptr;
  Slot& slot = SlotAt(index);
  return slot.live && slot.generation == Generation(id) ? &slot.tween : nullptr;
}

const TweenEngine::Tween* TweenEngine::Find(TweenId id) const {
  return const_cast<TweenEngine*>(this)->Find(id);
}

TweenEngine::Tween* TweenEngine::FindConfigurable(TweenId id) {
  Tween* tween = Find(id);
  return tween && !tween->stopped ? tween : nullptr;
}

bool TweenEngine::Stopped(const Tween& tween) const {
  return tween.stopped || (tween.token && !tween.token->alive);
}

bool TweenEngine::IsActive(TweenId id) const {
  const Tween* tween = Find(id);
  return tween && !Stopped(*tween);
}

bool TweenEngine::Cancel(TweenId id) {
  Tween* tween = Find(id);
  if (!tween || tween->stopped) return false;
  Stop(SlotIndex(id));
  return true;
}

size_t TweenEngine::CancelAll(const void* target) {
  if (!target) return 0;  // untargeted tweens belong to no one; never cancel them all
  size_t cancelled = 0;
  // Indexing (not iterating) because a destructor run by Release may add tweens.
  for (size_t i = 0; i < order.size(); ++i) {
    const Tween* tween = Find(order[i]);
    if (tween && !tween->stopped && tween->target == target) {
      Stop(SlotIndex(order[i]));
      ++cancelled;
    }
  }
  return cancelled;
}

void TweenEngine::Clear() {
  for (size_t i = 0; i < order.size(); ++i) {
    if (Find(order[i])) Stop(SlotIndex(order[i]));
  }
}

void TweenEngine::Stop(uint32_t index) {
  if (index == running) {
    SlotAt(index).tween.stopped = true;  // released once its callback returns
  } else {
    Release(index);
  }
}

void TweenEngine::Release(uint32_t index) {
  Slot& slot = SlotAt(index);
  // Move the callbacks out first: their captures die at the end of this function,
  // after the bookkeeping, in case their destructors call back into the engine.
  Tween old = std::move(slot.tween);
  slot.tween = Tween{};
  slot.live = false;
  if (++slot.generation == 0) slot.generation = 1;
  freeSlots.push_back(index);
  --liveCount;
  releasedSinceCompact = true;
}

void TweenEngine::Step(float scaledDt, float unscaledDt) {
  if (stepping) {
    Log::Warning("[TweenEngine] Step: called from inside a tween callback; ignored");
    return;
  }
  stepping = true;
  scaledDt = NonNegative(scaledDt);
  unscaledDt = NonNegative(unscaledDt);
  // Tweens added by callbacks land past `count` and wait for the next step.
  const size_t count = order.size();
  for (size_t i = 0; i < count; ++i) {
    const TweenId id = order[i];
    if (const Tween* tween = Find(id)) {
      Advance(SlotIndex(id), tween->unscaled ? unscaledDt : scaledDt);
    }
  }
  if (releasedSinceCompact) {
    releasedSinceCompact = false;
    std::erase_if(order, [this](TweenId id) { return Find(id) == nullptr; });
  }
  stepping = false;
  // The burst ends once well below capacity, so hovering at the limit warns once.
  if (liveCount <= capacity - capacity / 4) overflowWarned = false;
}

void TweenEngine::Advance(uint32_t index, float dt) {
  // Slots live in fixed chunks: this reference survives tweens added by callbacks.
  Tween& tween = SlotAt(index).tween;
  if (Stopped(tween)) return Release(index);

  running = index;
  if (!tween.started) {
    tween.delay -= dt;
    if (tween.delay > 0.0f) {
      running = NONE;
      return;
    }
    dt = -tween.delay;
    tween.delay = 0.0f;
    tween.started = true;
    if (!Stopped(tween)) ReadStart(tween);
  }

  tween.elapsed += dt;
  if (tween.duration > 0.0f && tween.elapsed >= tween.duration && tween.passesLeft != 1) {
    // Whole passes that fit in the elapsed time are skipped, at most up to the last one.
    // Counted in double and capped before the conversion: an endless or tiny-duration
    // tween after a huge (even infinite) step cannot overflow the count.
    const double whole = std::floor(static_cast<double>(tween.elapsed) / tween.duration);
    auto passes = whole < MAX_SKIPPED_PASSES ? static_cast<int64_t>(whole)
                                             : static_cast<int64_t>(MAX_SKIPPED_PASSES);
    if (tween.passesLeft > 0) passes = std::min<int64_t>(passes, tween.passesLeft - 1);
    const double rest = static_cast<double>(tween.elapsed) -
                        static_cast<double>(passes) * static_cast<double>(tween.duration);
    tween.elapsed = static_cast<float>(std::max(0.0, rest));
    tween.pass = (tween.pass + static_cast<int>(passes % 2)) % 2;
    if (tween.passesLeft > 0) tween.passesLeft -= static_cast<int>(passes);
  }

  const bool passDone = tween.duration <= 0.0f || tween.elapsed >= tween.duration;
  const bool last = passDone && tween.passesLeft == 1;
  const float progress = passDone ? 1.0f : tween.elapsed / tween.duration;
  const bool backward = tween.loopType == LoopType::PingPong && tween.pass == 1;
  const float eased = Evaluate(tween.ease, backward ? 1.0f - progress : progress, tween.overshoot);
  const float value = std::lerp(tween.from, tween.to, eased);

  if (!Stopped(tween)) Apply(tween, value);
  if (tween.onUpdate && !Stopped(tween)) tween.onUpdate(value);

  if (passDone && !last) {
    // Only zero-length passes get here: one pass per step, never a busy loop.
    tween.elapsed = 0.0f;
    tween.pass = 1 - tween.pass;
    if (tween.passesLeft > 0) --tween.passesLeft;
  }
  if (last && !Stopped(tween)) {
    tween.stopped = true;  // inactive for the callback: cancelling itself is a no-op
    if (tween.onComplete) tween.onComplete();
  }
  running = NONE;
  if (tween.stopped || Stopped(tween)) Release(index);
}

}  // namespace engine
