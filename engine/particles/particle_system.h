#pragma once
// Particle systems: sprite particles emitted from the object's position in bursts and at a
// steady rate, moving in world space with a start speed and gravity until their lifetime
// ends. Random choices come from the engine generator, so a seeded run repeats exactly.
//
// Scene fields ("ParticleSystem"):
//   "duration" (seconds of one emission cycle, 5), "looping" (true), "playOnAwake" (true),
//   "startLifetime", "startSpeed", "startSize" (each a number or [min, max] picked at random
//   per particle; 5, 5 and 1), "startColor", "startColor2" and "randomColor" (a colour
//   picked between the two per particle when true), "gravity" (world acceleration, [0,0,0]),
//   "rateOverTime" (particles per second, 10), "bursts" ([{ "time": 0, "count": 30 }]),
//   "direction" (local emission axis, [0, 1, 0]), "spreadAngle" (degrees either side of
//   it, 25), "flat" (true: directions stay in the object's local x-y plane, which faces the
//   camera; false: a cone), "maxParticles" (1000), "fadeOut" (alpha falls to 0 over each
//   lifetime), "sprite" (picture path; none draws plain squares), "sortingOrder" (0).
//
// Playing: Play() starts a cycle at time 0 unless the system is emitting. Bursts fire
// when the cycle's time reaches their time; a looping system starts a new cycle after
// "duration", one that does not loop stops emitting. Stop() stops emitting and lets the
// live particles finish; Stop(true) also removes them. Activating the object plays the
// system when "playOnAwake"; deactivating it stops and clears it.
// Particles move once per frame in OnLateUpdate, after routines and tweens have placed
// the emitter. New particles appear at the emitter's world position with age 0.
//
// Drawing: after BuildRenderFrame, AddParticleDraws(world, frame) appends every live particle
// as a sprite draw of the frame's blended list (the particle's size is the larger side of
// its quad; the picture keeps its aspect) and re-sorts that list as BuildRenderFrame does.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/fields.h"
#include "engine/object.h"
#include "engine/render/sprite.h"

namespace engine {

struct RenderFrame;
class World;

// A value picked at random between min and max (equal for a constant).
struct FloatRange {
  float min = 0.0f;
  float max = 0.0f;

  FloatRange() = default;
  FloatRange(float value) : min(value), max(value) {}
  FloatRange(float low, float high) : min(low), max(high) {}
  float Pick() const;
  friend bool operator==(const FloatRange&, const FloatRange&) = default;
};

template <>
struct FieldCodec<FloatRange> {
  static bool Read(const nlohmann::json& j, FloatRange& v, FieldIO&, const std::string&) {
    if (j.is_number()) {
      v = FloatRange(j.get<float>());
      return true;
    }
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    v = FloatRange(j[0].get<float>(), j[1].get<float>());
    return true;
  }
  static nlohmann::json Write(const FloatRange& v, FieldIO&) {
    if (v.min == v.max) return v.min;
    return {v.min, v.max};
  }
  static constexpr const char* NAME = "a number or [min, max]";
};

struct ParticleBurst {
  float Time = 0.0f;  // seconds into the cycle
  int Count = 0;

  void Fields(FieldIO& io) {
    io("time", Time);
    io("count", Count);
  }
};

struct Particle {
  glm::vec3 position{0.0f};  // world space
  glm::vec3 velocity{0.0f};
  Color startColor;
  float size = 1.0f;
  float age = 0.0f;
  float lifetime = 1.0f;

  // The colour it draws with now (fading when the system fades out).
  Color CurrentColor(bool fadeOut) const;
};

class ParticleSystem : public Component {
 public:
  float Duration = 5.0f;
  bool Looping = true;
  bool PlayOnAwake = true;
  FloatRange StartLifetime{5.0f};
  FloatRange StartSpeed{5.0f};
  FloatRange StartSize{1.0f};
  Color StartColor = Color::White();
  Color StartColor2 = Color::White();
  bool RandomColor = false;
  glm::vec3 Gravity{0.0f};
  float RateOverTime = 10.0f;
  std::vector<ParticleBurst> Bursts;
  glm::vec3 Direction{0.0f, 1.0f, 0.0f};
  float SpreadAngle = 25.0f;
  bool Flat = true;
  int MaxParticles = 1000;
  bool FadeOut = false;
  int SortingOrder = 0;

  // One start colour for every new particle (ends the random choice between two).
  void SetStartColor(const Color& color);
  // New particles pick a colour between the two.
  void SetStartColors(const Color& a, const Color& b);

  void Play();
  void Stop(bool clear = false);
  void Clear() { particles.clear(); }
  // From Play() until Stop(), or until a system that does not loop has ended its cycle
  // and its last particle has died.
  bool IsPlaying() const { return playing; }
  bool IsEmitting() const { return emitting; }
  // Emitting or still showing particles.
  bool IsAlive() const { return emitting || !particles.empty(); }
  // Emits that many particles now, playing or not.
  void Emit(int count);
  // Seconds into the current cycle.
  float CycleTime() const { return cycleTime; }

  const std::vector<Particle>& Particles() const { return particles; }
  // The picture the particles show; "" for plain squares.
  void SetSprite(const std::string& assetPath);
  const std::shared_ptr<const engine::Sprite>& Sprite() const { return sprite; }

  // Advances by dt seconds: ages and moves the particles, then emits. OnLateUpdate calls
  // it with the frame's scaled delta time.
  void Simulate(float dt);
  // Appends one sprite draw per live particle; `view` gives the depth order.
  void AddDraws(RenderFrame& frame, const glm::mat4& view) const;

  void Fields(FieldIO& io) override;
  void State(FieldIO& io) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnLateUpdate() override;

 private:
  void EmitOne();
  void EmitOver(float from, float to, float dt);
  glm::vec3 PickDirection() const;

  std::vector<Particle> particles;
  std::shared_ptr<const engine::Sprite> sprite;
  bool playing = false;
  bool emitting = false;
  float cycleTime = 0.0f;
  float rateCarry = 0.0f;  // fraction of a particle owed by the steady rate
};

// Adds the particles of every active, enabled particle system of the world to a frame built
// by BuildRenderFrame, keeping the blended list in draw order.
void AddParticleDraws(const World& world, RenderFrame& frame);

}  // namespace engine
