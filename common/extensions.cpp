/*
 * Clears a transform's children through the world that owns them, and searches an animator's
 * parameters by name.
 */
#include "common/extensions.h"

#include "engine/anim/animator.h"
#include "engine/world.h"

namespace Quillon {

engine::Transform& Extensions::RemoveAllChildren(engine::Transform& transform,
                                                 bool useImmediate) {
  engine::World& world = transform.GetGameObject().GetWorld();
  // Counting down keeps the lower indexes valid if a child leaves the list at once: three children
  // go 2, 1, 0. The signed index lets an empty list start at -1 and skip the loop.
  for (int i = static_cast<int>(transform.ChildCount()) - 1; i >= 0; --i) {
    engine::GameObject& child = transform.GetChild(static_cast<size_t>(i))->GetGameObject();
    if (useImmediate) {
      world.DestroyImmediate(&child);
    } else {
      world.Destroy(&child);
    }
  }
  return transform;
}

bool Extensions::ContainsParam(const engine::Animator& animator, std::string_view paramName) {
  for (const auto& parameter : animator.Parameters()) {
    if (parameter.name == paramName) return true;
  }
  return false;
}

}  // namespace Quillon
