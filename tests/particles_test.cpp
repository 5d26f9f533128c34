// Particle systems: bursts and steady emission, start colours, lifetime, stopping,
// gravity, activation, and the sprite draws they add to a frame.
#include <gtest/gtest.h>

#include "engine/particles/particle_system.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_system.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace {

using engine::Color;
using engine::ParticleSystem;

constexpr float DT = 1.0f / 60.0f;

// Starts the tests from a stopped, empty system at (1, 2, 0) that emits nothing by itself: no
// rate, no speed, no looping and a one-second cycle. A test then turns on just what it checks. The
// ten-second lifetime outlasts the short runs, so unless a test shortens it, the live count is
// also the total emitted.
class ParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed makes the random draws, and so the results, the same from run to run.
    engine::Random::Seed(7);
    emitter = world.CreateObject("Sparkle");
    emitter->GetTransform().SetPosition({1, 2, 0});
    particles = emitter->AddComponent<ParticleSystem>();
    particles->PlayOnAwake = false;
    particles->RateOverTime = 0.0f;
    particles->StartSpeed = 0.0f;
    particles->StartLifetime = 10.0f;
    particles->Looping = false;
    particles->Duration = 1.0f;
    particles->Stop(true);  // it played on awake when added
  }

  void Run(float seconds) {
    // Rounds to whole steps, since a float quotient can land just under the integer: 0.35 s must
    // give 21 steps, and truncation could give 20.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / DT)); i < n; ++i) world.Step(DT);
  }
  size_t Count() const { return particles->Particles().size(); }

  engine::World world;
  // Plain pointers to what the world handed out in SetUp; the fixture never deletes them.
  engine::GameObject* emitter = nullptr;
  ParticleSystem* particles = nullptr;
};

TEST_F(ParticlesTest, BurstsFireAtTheirTimesInEachCycle) {
  particles->Bursts = {{0.0f, 5}, {0.5f, 3}};
  particles->Play();
  world.Step(DT);
  EXPECT_EQ(Count(), 5u);
  // With the step before it this makes 31 steps, about 0.517 s, just past the burst at 0.5: 5 + 3
  // = 8.
  Run(0.5f);
  EXPECT_EQ(Count(), 8u);
  Run(1.0f);  // the cycle is over and does not loop
  EXPECT_EQ(Count(), 8u);
  EXPECT_FALSE(particles->IsEmitting());

  // Clears the 8 old particles, so the next count holds only the new run: 5 + 3 from the first
  // cycle and 5 from the second make 13.
  particles->Stop(true);
  particles->Looping = true;
  particles->Play();
  Run(1.1f);  // a second cycle begins with its burst at 0
  EXPECT_EQ(Count(), 13u);
}

TEST_F(ParticlesTest, SteadyRateEmitsPerSecondAndRespectsTheCap) {
  particles->RateOverTime = 30.0f;
  particles->Play();
  Run(0.5f);
  // 30 per second for half a second is 15; the margin of one allows for where the first emission
  // falls within a step.
  EXPECT_NEAR(static_cast<float>(Count()), 15.0f, 1.0f);
  // Lowered while particles are live. Without the cap, another half second would bring the count
  // to about 30.
  particles->MaxParticles = 20;
  Run(0.5f);
  EXPECT_EQ(Count(), 20u);
}

TEST_F(ParticlesTest, StartColourIsGivenToNewParticles) {
  const Color pink(1.0f, 0.4f, 0.7f, 1.0f);
  particles->SetStartColor(pink);
  // Emit adds particles at once, with the system stopped and no world step.
  particles->Emit(3);
  for (const auto& p : particles->Particles()) EXPECT_EQ(p.startColor, pink);

  particles->Clear();
  particles->SetStartColors(Color(0, 0, 0, 1), Color(1, 0.5f, 0, 1));
  particles->Emit(50);
  bool varied = false;
  for (const auto& p : particles->Particles()) {
    EXPECT_GE(p.startColor.r, 0.0f);
    EXPECT_LE(p.startColor.r, 1.0f);
    // Green at half of red, with blue at zero, shows that one random factor blends all the
    // channels: a factor of 0.6 gives (0.6, 0.3, 0). Separate draws per channel would leave the
    // line between the two colours.
    EXPECT_FLOAT_EQ(p.startColor.g, p.startColor.r * 0.5f);
    EXPECT_FLOAT_EQ(p.startColor.b, 0.0f);
    varied = varied || p.startColor.r != particles->Particles()[0].startColor.r;
  }
  EXPECT_TRUE(varied);
}

TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
  particles->StartLifetime = {0.4f, 0.6f};
  particles->Emit(20);
  // 21 steps end at 0.35 s, before the shortest lifetime of 0.4; the next 18 end at 0.65 s, after
  // the longest of 0.6.
  Run(0.35f);
  EXPECT_EQ(Count(), 20u);
  Run(0.3f);
  EXPECT_EQ(Count(), 0u);
}

TEST_F(ParticlesTest, StopEndsEmissionButLiveParticlesFinish) {
  particles->StartLifetime = 0.5f;
  particles->RateOverTime = 60.0f;
  particles->Looping = true;
  particles->Play();
  Run(0.25f);
  const size_t live = Count();
  ASSERT_GT(live, 0u);
  particles->Stop();
  EXPECT_FALSE(particles->IsPlaying());
  EXPECT_TRUE(particles->IsAlive());
  world.Step(DT);
  // The oldest particle is only about 0.27 s old, so none has expired, and an unchanged count
  // means that nothing new was emitted.
  EXPECT_EQ(Count(), live);
  Run(0.5f);
  EXPECT_EQ(Count(), 0u);
  EXPECT_FALSE(particles->IsAlive());

  particles->Play();
  Run(0.1f);
  particles->Stop(true);
  EXPECT_EQ(Count(), 0u);
}

TEST_F(ParticlesTest, GravityAndSpeedMoveParticlesInWorldSpace) {
  particles->Gravity = {0, -10, 0};
  particles->Emit(1);
  emitter->GetTransform().SetPosition({50, 50, 50});  // world space: the particle stays behind
  Run(1.0f);
  ASSERT_EQ(Count(), 1u);
  const auto& p = particles->Particles()[0];
  EXPECT_NEAR(p.position.x, 1.0f, 1e-4);
  // 2 - 0.5 * 10 * 1² = -3. The margin covers the error of stepping: adding velocity 60 times can
  // fall about 5.08 instead of 5.
  EXPECT_NEAR(p.position.y, 2.0f - 5.0f, 0.1f);  // half g t squared
  EXPECT_NEAR(p.velocity.y, -10.0f, 1e-3);

  particles->Clear();
  particles->Gravity = {0, 0, 0};
  particles->StartSpeed = 3.0f;
  particles->SpreadAngle = 30.0f;
  particles->Emit(40);
  // Reads the velocities straight after Emit, before any step. A y part of at least 3 * cos(30°),
  // about 2.6, keeps the directions within 30 degrees of straight up.
  for (const auto& q : particles->Particles()) {
    EXPECT_NEAR(glm::length(q.velocity), 3.0f, 1e-4);
    EXPECT_NEAR(q.velocity.z, 0.0f, 1e-5);  // flat: stays in the x-y plane
    EXPECT_GE(q.velocity.y, 3.0f * std::cos(glm::radians(30.0f)) - 1e-4);
  }
}

TEST_F(ParticlesTest, ActivationPlaysOnAwakeAndDeactivationClears) {
  particles->PlayOnAwake = true;
  particles->Bursts = {{0.0f, 4}};
  // SetUp left the object active, so it has to go off and on again for PlayOnAwake to take effect.
  emitter->SetActive(false);
  emitter->SetActive(true);
  EXPECT_TRUE(particles->IsPlaying());
  world.Step(DT);
  EXPECT_EQ(Count(), 4u);
  emitter->SetActive(false);
  EXPECT_EQ(Count(), 0u);
  EXPECT_FALSE(particles->IsPlaying());
}

TEST_F(ParticlesTest, SameSeedSameParticles) {
  auto positions = [&] {
    // Seeding and clearing belong inside the lambda: the second call must draw the same numbers
    // from the start, and must not return the first call's particles as well. The positions are
    // compared exactly, with no tolerance.
    engine::Random::Seed(99);
    particles->Clear();
    particles->StartSpeed = {1.0f, 4.0f};
    particles->Flat = false;
    particles->Emit(10);
    Run(0.5f);
    std::vector<glm::vec3> out;
    for (const auto& p : particles->Particles()) out.push_back(p.position);
    return out;
  };
  EXPECT_EQ(positions(), positions());
}

TEST_F(ParticlesTest, LiveParticlesAreDrawnAsSortedSprites) {
  engine::GameObject* cam = world.CreateObject("Main Camera");
  cam->GetTransform().SetPosition({0, 0, -10});
  cam->AddComponent<engine::Camera>();
  particles->SetStartColor(Color(0, 1, 0, 1));
  particles->StartSize = 0.5f;
  particles->FadeOut = true;
  particles->SortingOrder = 3;
  particles->Emit(2);
  Run(5.0f);  // half of the 10 s lifetime

  engine::RenderFrame frame = engine::BuildRenderFrame(world, {640, 480});
  // Particle draws are added to a frame that is already built, so this comes after
  // BuildRenderFrame.
  engine::AddParticleDraws(world, frame);
  const auto sprites = frame.Sprites();
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0]->size, glm::vec2(0.5f));
  EXPECT_EQ(sprites[0]->color.g, 1.0f);
  // At half its life a particle that started with alpha 1 is down to 0.5.
  EXPECT_NEAR(sprites[0]->color.a, 0.5f, 0.01f);
  // Column 3 of the matrix is the translation; with no speed the particles are still where the
  // emitter stands.
  EXPECT_EQ(glm::vec3(sprites[0]->world[3]), glm::vec3(1, 2, 0));
  EXPECT_EQ(frame.transparent[0].sortingOrder, 3);

  emitter->SetActive(false);
  // A frame keeps the draws it was given, so a new one is needed to see the effect of
  // deactivation.
  frame = engine::BuildRenderFrame(world, {640, 480});
  engine::AddParticleDraws(world, frame);
  EXPECT_TRUE(frame.Sprites().empty());
}

TEST(ParticleSceneTest, SceneFieldsSetUpTheSystem) {
  // Uses a world of its own, without the fixture's settings or seed, so the size checks must hold
  // for any draw in the range.
  engine::World world;
  auto loaded = engine::SceneIO::LoadSceneJson(world, nlohmann::json::parse(R"({ "objects": [
      { "name": "Stars", "position": [0, 1, 0],
        "components": [{ "type": "ParticleSystem", "startColor": "#FF0000", "rateOverTime": 0,
                         "startSize": [0.1, 0.3], "startLifetime": 2,
                         "bursts": [{ "time": 0, "count": 6 }], "sprite": "art/cube/sparkle.svg",
                         "sortingOrder": 2 }] } ] })"),
                                               "scene");
  EXPECT_EQ(loaded.errors, 0);
  auto* stars = world.Find("Stars")->GetComponent<ParticleSystem>();
  ASSERT_TRUE(stars);
  // No Play call is made: the system starts on its own after loading, and with a rate of zero the
  // six particles can only come from the burst at time 0.
  world.Step(DT);
  ASSERT_EQ(stars->Particles().size(), 6u);
  for (const auto& p : stars->Particles()) {
    EXPECT_EQ(p.startColor, Color(1, 0, 0, 1));
    EXPECT_GE(p.size, 0.1f);
    EXPECT_LE(p.size, 0.3f);
  }
  ASSERT_TRUE(stars->Sprite());
  EXPECT_TRUE(stars->Sprite()->valid);
}

}  // namespace
