#pragma once
// The one place where a Tallo talks to its body's animator: giving it the controller
// of its body and setting triggers.

#include <string>

#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class Animator;
}

namespace Quillon::Tallo {

class BodyAnimator {
 public:
  // Takes the animator on the body's root and gives it the controller (an empty
  // controller path leaves the animator's own).
  void Bind(engine::GameObject* bodyRoot, const engine::AssetRef& controller);
  void SetTrigger(const std::string& trigger);

  engine::Animator* Animator() const { return animator.Get(); }
  engine::GameObject* BodyRoot() const { return bodyRoot.Get(); }
  const engine::AssetRef& Controller() const { return controller; }
  // The last trigger set since Bind, empty for none.
  const std::string& LastTrigger() const { return lastTrigger; }

 private:
  engine::Ref<engine::GameObject> bodyRoot;
  engine::Ref<engine::Animator> animator;
  engine::AssetRef controller;
  std::string lastTrigger;
};

}  // namespace Quillon::Tallo
