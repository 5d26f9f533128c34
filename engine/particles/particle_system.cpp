/*
 * Simulates sprite particles and turns them into draws. Each late update runs Simulate, which
 * ages, removes and moves the live particles, then emits new ones by walking the emission cycle in
 * steps. Playing and emitting are separate states: when a cycle that does not loop ends, emission
 * stops but playing stays true until the last particle has died. Drawing reads the particle list
 * without changing it and needs a frame that already has its camera.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/component_registry.h"
#include "engine/random.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_system.h"
#include "engine/world.h"

namespace engine {

namespace {

const RegisterComponent<ParticleSystem> REGISTER{"ParticleSystem"};

// A cycle shorter than this would make the emission loop spin.
constexpr float MIN_DURATION = 0.01f;
// At most this many looping cycles are run through in one step (a huge dt after a stall).
constexpr int MAX_CYCLES_PER_STEP = 8;

}  // namespace

float FloatRange::Pick() const {
  return Random::Range(min, max);
}

Color Particle::CurrentColor(bool fadeOut) const {
  Color c = startColor;
  if (fadeOut && lifetime > 0.0f) c.a *= std::clamp(1.0f - age / lifetime, 0.0f, 1.0f);
  return c;
}

void ParticleSystem::SetStartColor(const Color& color) {
  StartColor = color;
  RandomColor = false;
}

void ParticleSystem::SetStartColors(const Color& a, const Color& b) {
  StartColor = a;
  StartColor2 = b;
  RandomColor = true;
}

void ParticleSystem::Play() {
  playing = true;
  // Calling this while emitting does not restart the cycle. After a cycle that does not loop has
  // ended it does, even with old particles still alive.
  if (emitting) return;
  emitting = true;
  cycleTime = 0.0f;
  rateCarry = 0.0f;
}

void ParticleSystem::Stop(bool clear) {
  // Simulate moves particles whatever this flag says, so those left by Stop(false) finish their
  // lives.
  playing = false;
  emitting = false;
  cycleTime = 0.0f;
  rateCarry = 0.0f;
  if (clear) particles.clear();
}

void ParticleSystem::Emit(int count) {
  // With 990 of 1000 particles alive, a count of 30 adds 10 and the rest are dropped, not queued.
  for (int i = 0; i < count && static_cast<int>(particles.size()) < MaxParticles; ++i) EmitOne();
}

void ParticleSystem::SetSprite(const std::string& assetPath) {
  sprite = assetPath.empty() ? nullptr : Sprite::Load(assetPath);
}

glm::vec3 ParticleSystem::PickDirection() const {
  glm::vec3 axis = glm::length(Direction) > 0.0f ? glm::normalize(Direction) : glm::vec3(0, 1, 0);
  const float spread = glm::radians(std::clamp(SpreadAngle, 0.0f, 180.0f));
  glm::vec3 local;
  if (Flat) {
    const float a = Random::Range(-spread, spread);
    const float c = std::cos(a), s = std::sin(a);
    local = glm::vec3(axis.x * c - axis.y * s, axis.x * s + axis.y * c, axis.z);
  } else {
    // Uniform over the cap of the cone: cos(theta) uniform in [cos(spread), 1].
    const float cosTheta = Random::Range(std::cos(spread), 1.0f);
    const float phi = Random::Range(0.0f, glm::two_pi<float>());
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    // The helper must not be near parallel to the axis, or the cross product shrinks towards zero
    // and cannot be normalized; x replaces y once the axis is steep.
    const glm::vec3 helper = std::fabs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 u = glm::normalize(glm::cross(axis, helper));
    const glm::vec3 v = glm::cross(axis, u);
    local = axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;
  }
  return GetTransform().Rotation() * local;
}

void ParticleSystem::EmitOne() {
  // Always the same draws in the same order, so seeded runs repeat.
  Particle p;
  p.position = GetTransform().Position();
  p.lifetime = StartLifetime.Pick();
  const float speed = StartSpeed.Pick();
  p.size = StartSize.Pick();
  p.startColor = RandomColor ? Lerp(StartColor, StartColor2, Random::Value()) : StartColor;
  p.velocity = PickDirection() * speed;
  // A particle without a lifetime is dropped only after its draws, so the random sequence is the
  // same as if it had been kept.
  if (p.lifetime > 0.0f) particles.push_back(p);
}

void ParticleSystem::EmitOver(float from, float to, float dt) {
  for (const ParticleBurst& burst : Bursts) {
    // The range excludes its end, so a burst on the border of two steps fires once, in the later
    // one.
    if (burst.Time >= from && burst.Time < to) Emit(burst.Count);
  }
  rateCarry += std::max(0.0f, RateOverTime) * dt;
  const float whole = std::floor(rateCarry);
  // At 10 per second, a step of 0.25 owes 2.5: 2 are emitted and 0.5 is carried, so the next such
  // step emits 3.
  rateCarry -= whole;
  Emit(static_cast<int>(whole));
}

void ParticleSystem::Simulate(float dt) {
  dt = std::max(dt, 0.0f);
  for (Particle& p : particles) p.age += dt;
  std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });
  for (Particle& p : particles) {
    p.velocity += Gravity * dt;
    p.position += p.velocity * dt;
  }
  const float duration = std::max(Duration, MIN_DURATION);
  float remaining = dt;
  // From cycle time 0, a looping system with duration 5 splits a dt of 12 into steps of 5, 5 and
  // 2. Past the cycle limit the remaining time is discarded: a dt of 60 emits for only 40 seconds.
  // A dt of 0 emits nothing, not even a burst at time 0.
  for (int cycles = 0; emitting && remaining > 0.0f && cycles < MAX_CYCLES_PER_STEP;) {
    const float step = std::min(remaining, duration - cycleTime);
    EmitOver(cycleTime, cycleTime + step, step);
    cycleTime += step;
    remaining -= step;
    if (cycleTime >= duration) {
      if (Looping) {
        cycleTime = 0.0f;
        ++cycles;
      } else {
        emitting = false;
      }
    }
  }
  if (playing && !emitting && particles.empty()) playing = false;
}

void ParticleSystem::AddDraws(RenderFrame& frame, const glm::mat4& view) const {
  const bool textured = sprite && sprite->valid;
  glm::vec2 shape(1.0f);
  if (textured) {
    const glm::vec2 size = sprite->WorldSize();
    const float longest = std::max(size.x, size.y);
    // Scales the longer side to 1: a 2 by 1 sprite at particle size 3 draws 3 by 1.5.
    if (longest > 0.0f) shape = size / longest;
  }
  const TextureRef picture = textured ? TextureRef::Asset(sprite->path) : TextureRef();
  for (const Particle& p : particles) {
    SpriteDraw draw;
    draw.texture = picture;
    draw.size = shape * p.size;
    draw.pivot = sprite ? sprite->pivot : glm::vec2(0.5f);
    draw.world = glm::translate(glm::mat4(1.0f), p.position);
    draw.color = p.CurrentColor(FadeOut);
    const float depth = (view * glm::vec4(p.position, 1.0f)).z;
    frame.transparent.push_back({std::move(draw), SortingOrder, depth});
  }
}

void ParticleSystem::OnEnable() {
  // Runs at each enabling, not just the first; OnDisable has reset the state, so the cycle starts
  // at 0 again.
  if (PlayOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  Stop(true);
}

void ParticleSystem::OnLateUpdate() {
  Simulate(GetWorld().GetClock().deltaTime);
}

void ParticleSystem::Fields(FieldIO& io) {
  io("duration", Duration);
  io("looping", Looping);
  io("playOnAwake", PlayOnAwake);
  io("startLifetime", StartLifetime);
  io("startSpeed", StartSpeed);
  io("startSize", StartSize);
  io("startColor", StartColor);
  io("startColor2", StartColor2);
  io("randomColor", RandomColor);
  io("gravity", Gravity);
  io("rateOverTime", RateOverTime);
  io("bursts", Bursts);
  io("direction", Direction);
  io("spreadAngle", SpreadAngle);
  io("flat", Flat);
  io("maxParticles", MaxParticles);
  io("fadeOut", FadeOut);
  AssetRef picture{sprite ? sprite->path : std::string()};
  io("sprite", picture);
  // Loads only when the read changed the path, so reading the same fields again keeps the current
  // sprite.
  if (io.Reading() && picture.path != (sprite ? sprite->path : std::string())) {
    SetSprite(picture.path);
  }
  io("sortingOrder", SortingOrder);
}

void ParticleSystem::State(FieldIO& io) {
  io("playing", playing);
  io("emitting", emitting);
  io("cycleTime", cycleTime);
  io("particleCount", static_cast<int>(particles.size()));
}

void AddParticleDraws(const World& world, RenderFrame& frame) {
  // Depth comes from the camera's view matrix, so without a camera there is no order to sort by.
  if (!frame.hasCamera) return;
  const size_t before = frame.transparent.size();
  world.ForEachOfType<ParticleSystem>([&](const ParticleSystem* system) {
    if (system->Enabled()) system->AddDraws(frame, frame.camera.view);
  });
  if (frame.transparent.size() != before) SortBlendedDraws(frame);
}

}  // namespace engine
