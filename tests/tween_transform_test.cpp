/*
 * Checks that tweens on an object's transform reach the right positions and scales, and that they
 * stop with their object or on cancel. Each test starts tweens on the fixture's engine, lets Run
 * advance them in fixed steps and reads the transform back. The fixture builds a new world and
 * engine for each test, so no tween carries over.
 */
#include "engine/tween_transform.h"

#include <gtest/gtest.h>

#include "engine/world.h"

namespace {

using engine::Ease;

class TransformTweens : public ::testing::Test {
 protected:
  // Eighths of a second add up exactly in binary, so Run(0.5) makes four steps; the small slack
  // keeps rounding from adding another.
  void Run(float seconds) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += 0.125f) tweens.Step(0.125f, 0.125f);
  }

  engine::World world;
  engine::TweenEngine tweens;
};

TEST_F(TransformTweens, WorldAndLocalAxesUnderAMovedParent) {
  engine::GameObject* parent = world.CreateObject("Parent");
  parent->GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
  engine::GameObject* child = world.CreateObject("Child", &parent->GetTransform());
  engine::Transform& t = child->GetTransform();
  t.SetLocalPosition({1.0f, 2.0f, 3.0f});

  engine::MoveX(tweens, t, 15.0f, 1.0f).Ease(Ease::Linear);  // world x: 11 -> 15
  engine::MoveLocalY(tweens, t, 4.0f, 1.0f).Ease(Ease::Linear);
  Run(0.5f);
  EXPECT_FLOAT_EQ(t.Position().x, 13.0f);
  EXPECT_FLOAT_EQ(t.LocalPosition().y, 3.0f);
  Run(0.5f);
  // World x 15 less the parent's 10 leaves local x 5.
  EXPECT_EQ(t.LocalPosition(), glm::vec3(5.0f, 4.0f, 3.0f));
}

TEST_F(TransformTweens, MoveAndScaleReachTheirTargets) {
  engine::Transform& t = world.CreateObject("A")->GetTransform();
  t.SetLocalScale(glm::vec3(0.0f));
  engine::Move(tweens, t, {1.0f, 2.0f, 3.0f}, 0.5f);
  engine::Scale(tweens, t, glm::vec3(1.1f), 0.05f)
      .Ease(Ease::InOutQuart)
      .Loops(1, engine::LoopType::PingPong);
  Run(1.0f);
  EXPECT_EQ(t.Position(), glm::vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(t.LocalScale(), glm::vec3(0.0f));  // there and back
}

TEST_F(TransformTweens, StopWithTheirObject) {
  engine::GameObject* go = world.CreateObject("A");
  engine::GameObject* other = world.CreateObject("B");
  bool done = false;
  engine::MoveLocal(tweens, go->GetTransform(), glm::vec3(5.0f), 1.0f).OnComplete([&] {
    done = true;
  });
  engine::Scale(tweens, other->GetTransform(), glm::vec3(2.0f), 1.0f);
  engine::MoveY(tweens, other->GetTransform(), 2.0f, 1.0f);
  Run(0.25f);
  // Destroying the object ends its tween without calling OnComplete, so the two cancelled next
  // both belong to other.
  world.DestroyImmediate(go);
  EXPECT_EQ(engine::CancelTweens(tweens, other->GetTransform()), 2u);
  Run(2.0f);
  EXPECT_FALSE(done);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

}  // namespace
