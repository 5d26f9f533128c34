/*
 * Bind looks up the animator on a body's root, and SetTrigger passes triggers on to it, recording
 * them even when that body has no animator.
 */
#include "character/body_animator.h"

#include "engine/anim/animator.h"
#include "engine/log.h"

namespace Quillon::Tallo {

void BodyAnimator::Bind(engine::GameObject* root, const engine::AssetRef& controllerAsset) {
  bodyRoot = root;
  controller = controllerAsset;
  lastTrigger.clear();
  animator = root ? root->GetComponent<engine::Animator>() : nullptr;
  // A null root is no error: it unbinds the body, and later triggers are ignored.
  if (root && !animator) {
    engine::Log::Error("[Tallo] AddBody: the body has no animator on its root. Body=" +
                       root->Name());
    return;
  }
  if (animator && !controller.Empty()) animator->SetController(controller.path);
}

void BodyAnimator::SetTrigger(const std::string& trigger) {
  if (!bodyRoot) return;
  lastTrigger = trigger;
  if (engine::Animator* a = animator.Get()) a->SetTrigger(trigger);
}

}  // namespace Quillon::Tallo
