#pragma once
// The tween engine: animates floats (and, through them, vectors and colours) over
// time with an ease, a delay, loops and callbacks, and runs delayed calls.
//
//   tweens.To(setX, 0.0f, 5.0f, 0.4f).Ease(Ease::OutBack).Delay(0.2f).OnComplete(done);
//   tweens.To(getX, setX, 5.0f, 0.4f);             // starts from the value read at start
//   tweens.DelayedCall(2.0f, reset).Target(this, aliveToken);
//   tweens.CancelAll(this);
//
// Every tween may carry a target key, used to cancel all tweens of one object, and
// the target's AliveToken: once the target is destroyed its tweens stop silently
// (no setter call, no callback). Callbacks may start and cancel tweens, including
// the running one; tweens started during a Step begin on the next Step.
// Setters, getters and callbacks are kept inline (engine/inline_function.h): adding a
// tween whose lambdas capture a few pointers and numbers does not allocate.

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/alive.h"
#include "engine/color.h"
#include "engine/ease.h"
#include "engine/inline_function.h"

namespace engine {

enum class LoopType {
  Restart,   // each loop runs from start to end again
  PingPong,  // each loop runs from start to end and back to start
};

// What adding a tween does when the engine already runs `Capacity()` of them.
enum class TweenOverflow { Grow, Drop };

// Names one tween; stays valid (and simply inactive) after the tween ends.
struct TweenId {
  uint64_t Value = 0;
  bool Valid() const { return Value != 0; }
  friend bool operator==(TweenId, TweenId) = default;
};

class TweenEngine;

// The callables a tween keeps. 40 bytes of captures fit inline.
template <class Signature>
using TweenFunction = InlineFunction<Signature, 40>;

// Configures a tween right after it was added. Every call is a no-op when the
// tween has already ended or was dropped at capacity.
class TweenBuilder {
 public:
  TweenBuilder(TweenEngine* owner, TweenId tween) : engine(owner), id(tween) {}

  TweenBuilder& Ease(engine::Ease ease);
  // How far the Back eases swing past the ends (default 1.70158).
  TweenBuilder& Overshoot(float overshoot);
  TweenBuilder& Delay(float seconds);
  // Plays count loops of the given kind (0 counts as 1); -1 (any negative) loops
  // forever. A ping-pong loop is there and back, so Loops(1, PingPong) ends at the
  // start value. The delay comes once, before the first loop.
  TweenBuilder& Loops(int count, LoopType type = LoopType::Restart);
  // Called once after the last loop has ended; never when cancelled or stopped.
  TweenBuilder& OnComplete(TweenFunction<void()> callback);
  // Called after every setter call with the value just set (for vector tweens, the
  // eased share of the way, 0 to 1).
  TweenBuilder& OnUpdate(TweenFunction<void(float)> callback);
  // key identifies the target for CancelAll; a dead token stops the tween silently.
  TweenBuilder& Target(const void* key, AliveToken token = {});
  // Runs on the unscaled frame time (keeps going while the game is paused).
  TweenBuilder& Unscaled(bool unscaled = true);

  TweenId Id() const { return id; }
  operator TweenId() const { return id; }

 private:
  TweenEngine* engine;
  TweenId id;
};

class TweenEngine {
 public:
  static constexpr size_t DEFAULT_CAPACITY = 2000;

  TweenEngine() = default;
  ~TweenEngine();
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // Past capacity a warning is logged once per overflow burst and the tween is
  // added anyway (Grow) or not at all (Drop, the builder is then inert).
  void SetCapacity(size_t capacity, TweenOverflow overflow = TweenOverflow::Grow);
  size_t Capacity() const { return capacity; }

  // Tweens a value from `from` to `to` through setter.
  TweenBuilder To(TweenFunction<void(float)> setter, float from, float to, float duration);
  // Tweens from the value getter returns when the tween starts (after its delay).
  TweenBuilder To(TweenFunction<float()> getter, TweenFunction<void(float)> setter, float to,
                  float duration);
  TweenBuilder To(TweenFunction<void(glm::vec3)> setter, glm::vec3 from, glm::vec3 to,
                  float duration);
  TweenBuilder To(TweenFunction<glm::vec3()> getter, TweenFunction<void(glm::vec3)> setter,
                  glm::vec3 to, float duration);
  // Tweens only the alpha of a colour, leaving r, g, b as they are at each step.
  TweenBuilder Alpha(TweenFunction<Color()> getter, TweenFunction<void(Color)> setter, float to,
                     float duration);
  // Calls callback once after `seconds`.
  TweenBuilder DelayedCall(float seconds, TweenFunction<void()> callback,
                           const void* target = nullptr, AliveToken token = {});

  // Stops without the completion callback. Returns whether it was active.
  bool Cancel(TweenId id);
  // Stops every tween and delayed call with this target key; returns how many.
  size_t CancelAll(const void* target);
  void Clear();
  bool IsActive(TweenId id) const;
  size_t ActiveCount() const { return liveCount; }

  // Advances every tween by the frame's scaled or unscaled time.
  void Step(float scaledDt, float unscaledDt);

 private:
  friend class TweenBuilder;

  // What a tween drives. Every kind runs a float from `from` to `to`: a float tween
  // sets it, a vector tween mixes its two ends by it (0 to 1), an alpha tween puts it
  // into the colour's alpha.
  struct FloatTarget {
    TweenFunction<void(float)> setter;
    TweenFunction<float()> getter;  // empty: starts from `from`
  };
  struct VectorTarget {
    TweenFunction<void(glm::vec3)> setter;
    TweenFunction<glm::vec3()> getter;  // empty: starts from `from`
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
  };
  struct AlphaTarget {
    TweenFunction<Color()> getter;
    TweenFunction<void(Color)> setter;
  };
  using Target = std::variant<std::monostate, FloatTarget, VectorTarget, AlphaTarget>;

  struct Tween {
    float from = 0.0f;
    float to = 1.0f;
    float duration = 0.0f;
    float delay = 0.0f;
    float elapsed = 0.0f;  // within the current pass
    float overshoot = DEFAULT_OVERSHOOT;
    engine::Ease ease = DEFAULT_EASE;
    LoopType loopType = LoopType::Restart;
    int passesLeft = 1;  // negative: forever
    int pass = 0;
    bool started = false;
    bool unscaled = false;
    bool stopped = false;  // cancelled or finishing while its own callback runs
    const void* target = nullptr;
    AliveToken token;
    Target driven;
    TweenFunction<void()> onComplete;
    TweenFunction<void(float)> onUpdate;
  };
  struct Slot {
    Tween tween;
    uint32_t generation = 1;
    bool live = false;
  };

  static constexpr uint32_t CHUNK_SIZE = 64;

  TweenBuilder Add(Tween tween);
  // Reads the start value from the getter, if the tween has one.
  static void ReadStart(Tween& tween);
  static void Apply(Tween& tween, float value);
  Slot& SlotAt(uint32_t index) { return chunks[index / CHUNK_SIZE][index % CHUNK_SIZE]; }
  Tween* Find(TweenId id);
  const Tween* Find(TweenId id) const;
  // A tween that builder calls may still change: live and not stopping.
  Tween* FindConfigurable(TweenId id);
  void Advance(uint32_t index, float dt);
  bool Stopped(const Tween& tween) const;
  void Stop(uint32_t index);
  void Release(uint32_t index);

  // Slots sit in fixed chunks, so references to them stay valid while callbacks add
  // tweens, and neighbouring tweens share cache lines.
  std::vector<std::unique_ptr<Slot[]>> chunks;
  uint32_t slotCount = 0;
  std::vector<uint32_t> freeSlots;
  std::vector<TweenId> order;  // live tweens in the order they were added
  size_t liveCount = 0;
  bool releasedSinceCompact = false;
  size_t capacity = DEFAULT_CAPACITY;
  TweenOverflow overflow = TweenOverflow::Grow;
  bool overflowWarned = false;
  bool stepping = false;
  uint32_t running = UINT32_MAX;  // slot whose callbacks are being called
};

}  // namespace engine
